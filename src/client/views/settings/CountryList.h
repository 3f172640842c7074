#pragma once

#include <QStringList>

namespace brivo {

/// The country names the profile editor offers, sorted by name (ISO 3166-1 as it stood from
/// December 2010 to August 2011, in plain ASCII).
const QStringList& countryNames();

} // namespace brivo
