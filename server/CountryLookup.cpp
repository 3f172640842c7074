#include "server/CountryLookup.h"

#include <GeoIP.h>
#include <QFileInfo>
#include <QHostAddress>

namespace brivo::server {

struct CountryLookup::Handles {
    GeoIP* v4 = nullptr;
    GeoIP* v6 = nullptr;
    ~Handles() {
        if (v4)
            GeoIP_delete(v4);
        if (v6)
            GeoIP_delete(v6);
    }
};

namespace {
GeoIP* openDatabase(const QString& path) {
    // The library prints to stderr for a missing file; look first.
    if (path.isEmpty() || !QFileInfo(path).isReadable())
        return nullptr;
    // Mapped, not copied: only the pages lookups touch are resident, and the system may drop
    // them (a copy was 10 MB of the server's own memory from the first login on). Packages
    // replace the file rather than write into it, so the mapping stays valid.
    return GeoIP_open(QFile::encodeName(path).constData(), GEOIP_MMAP_CACHE);
}

bool isLocal(const QHostAddress& a) {
    static const std::pair<QHostAddress, int> ranges[] = {
        {QHostAddress(QStringLiteral("10.0.0.0")), 8},     {QHostAddress(QStringLiteral("172.16.0.0")), 12},
        {QHostAddress(QStringLiteral("192.168.0.0")), 16}, {QHostAddress(QStringLiteral("169.254.0.0")), 16},
        {QHostAddress(QStringLiteral("100.64.0.0")), 10},  {QHostAddress(QStringLiteral("0.0.0.0")), 8},
        {QHostAddress(QStringLiteral("fc00::")), 7},       {QHostAddress(QStringLiteral("fe80::")), 10},
    };
    if (a.isLoopback() || a.isNull())
        return true;
    for (const auto& [net, bits] : ranges)
        if (a.isInSubnet(net, bits))
            return true;
    return false;
}
} // namespace

CountryLookup::CountryLookup(const QString& v4Path, const QString& v6Path)
    : m_handles(std::make_unique<Handles>()) {
    m_handles->v4 = openDatabase(v4Path);
    m_handles->v6 = openDatabase(v6Path);
}

CountryLookup::~CountryLookup() = default;

bool CountryLookup::isOpen() const {
    return m_handles->v4 || m_handles->v6;
}

QString CountryLookup::countryOf(const QString& address) const {
    QHostAddress a(address);
    bool mapped = false;
    const quint32 v4 = a.toIPv4Address(&mapped); // "::ffff:1.2.3.4" reads as 1.2.3.4
    if (mapped)
        a = QHostAddress(v4);
    if (isLocal(a))
        return QLatin1String(kUnknown);
    const QByteArray text = a.toString().toLatin1();
    const char* name = nullptr;
    if (a.protocol() == QAbstractSocket::IPv4Protocol && m_handles->v4)
        name = GeoIP_country_name_by_addr(m_handles->v4, text.constData());
    else if (a.protocol() == QAbstractSocket::IPv6Protocol && m_handles->v6)
        name = GeoIP_country_name_by_addr_v6(m_handles->v6, text.constData());
    return name && *name ? QString::fromLatin1(name) : QLatin1String(kUnknown);
}

} // namespace brivo::server
