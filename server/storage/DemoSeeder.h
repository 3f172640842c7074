#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace brivo::server {

class ChatStore;

/// Fills an empty store with a demo site: groups Administrators (1), Moderators (2), Members (3) and
/// Guests (4) with their ruling relations, four rooms (one with a password, one with room for two),
/// smilies, option defaults and notice templates, an appearance template, and the demo accounts
/// alice, bob (Members), mod (Moderators) and admin (Administrators). It also copies the demo pictures
/// and sounds from the assets folder into the data folder's web tree (images, small and medium
/// variants included) unless they are there.
///
/// Account passwords: BRIVO_DEMO_PASSWORD when set (the same for all), otherwise one random password
/// per account, printed once to out. Nothing happens to a store that already has groups.
class DemoSeeder {
public:
    /// Demo group ids.
    static constexpr qint64 kAdministrators = 1, kModerators = 2, kMembers = 3, kGuests = 4;

    /// Without groups nobody can log in or be added: gives an empty store the four groups with
    /// their ruling relations, the option defaults and one default room "Lobby". True when the
    /// store has groups afterwards.
    static bool seedBaseIfEmpty(ChatStore& store);
    /// Seeds when empty; returns true when it seeded, false when there was data already or on failure
    /// (*error set then). assetsDir "" means the built-in default (the source tree's assets/).
    static bool seedIfEmpty(ChatStore& store, QTextStream& out, const QString& assetsDir = {},
                            QString* error = nullptr);
    /// Copies the demo files into dataDir (images/, images-avatar/, images-common/, sounds/) where
    /// missing; true when every file is in place. Safe to call on every start.
    static bool installAssets(const QString& assetsDir, const QString& dataDir);
    /// The source tree's assets folder (BRIVO_ASSETS_DIR overrides it).
    static QString defaultAssetsDir();
    /// The demo appearance template (a JSON object with all 72 keys).
    static QString demoTemplate();
};

} // namespace brivo::server
