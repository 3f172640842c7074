#pragma once

// The four user-list screens of the home screen.
#include "views/users/AvatarsView.h"
#include "views/users/BlockListView.h"
#include "views/users/BuddyListView.h"
#include "views/users/UserListView.h"
