#pragma once

#include <QString>
#include <memory>

namespace brivo::server {

/// The country of a network address, from a country database file (Debian's geoip-database, or a
/// file in the same format that the site names). Addresses no database can place (loopback,
/// private and link-local ranges, unknown ones) and a missing database give "unknown".
class CountryLookup {
public:
    /// Where Debian's package puts the IPv4 and IPv6 databases.
    static constexpr const char* kDefaultV4 = "/usr/share/GeoIP/GeoIP.dat";
    static constexpr const char* kDefaultV6 = "/usr/share/GeoIP/GeoIPv6.dat";
    static constexpr const char* kUnknown = "unknown";

    /// Opens the databases; a path that cannot be opened leaves that family unknown.
    explicit CountryLookup(const QString& v4Path = QLatin1String(kDefaultV4),
                           const QString& v6Path = QLatin1String(kDefaultV6));
    ~CountryLookup();
    CountryLookup(const CountryLookup&) = delete;
    CountryLookup& operator=(const CountryLookup&) = delete;

    bool isOpen() const;
    /// The country's English name, or "unknown".
    QString countryOf(const QString& address) const;

private:
    struct Handles;
    std::unique_ptr<Handles> m_handles;
};

} // namespace brivo::server
