#pragma once

#include "AmfValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace brivo::amf {

/// The field names of flat records, each name resolved to its index once. A field marked utf8
/// keeps a text as the UTF-8 bytes it came in (JSON handed to a parser as it came).
class RecordSchema {
public:
    struct Field {
        QString name;
        bool utf8 = false;
    };
    static constexpr int MaxFields = 64;

    explicit RecordSchema(const QList<Field>& fields);

    int size() const { return int(m_fields.size()); }
    const QString& name(int field) const { return m_fields.at(field).name; }
    bool isUtf8(int field) const { return m_fields.at(field).utf8; }
    /// The field's index, or -1.
    int indexOf(const QString& name) const { return m_index.value(name, -1); }

private:
    QList<Field> m_fields;
    QHash<QString, int> m_index;
};

/// One record of a schema: per field the value as Value::toVariant() gives it (absent: invalid),
/// and beside them the members the schema does not name. Equal to that record's QVariantMap in
/// everything read through it.
class FlatRecord {
public:
    FlatRecord() = default;
    explicit FlatRecord(const RecordSchema* schema);
    static FlatRecord fromMap(const RecordSchema* schema, const QVariantMap& map);

    const RecordSchema* schema() const { return m_schema; }
    bool has(int field) const { return m_present & (quint64(1) << field); }
    /// Texts of utf8 fields as QString.
    QVariant value(int field) const;
    /// A utf8 field's text as its bytes (empty when the field holds no text).
    QByteArray utf8(int field) const;
    void set(int field, const QVariant& v);
    void set(int field, QVariant&& v);
    void setUtf8(int field, const QByteArray& text);

    /// By name: the schema's field or a member beside.
    QVariant value(const QString& name) const;
    void insert(const QString& name, const QVariant& v);
    /// Sets a member the schema does not name, unless it is there already (the first one wins).
    void addExtra(const QString& name, const QVariant& v);
    QVariantMap toMap() const;

private:
    const RecordSchema* m_schema = nullptr;
    QList<QVariant> m_values;
    quint64 m_present = 0;
    quint64 m_bytes = 0; ///< fields holding UTF-8 bytes rather than a QString
    QVariantMap m_extra;
};

/// Decodes the first AMF3 value of `data`, a reply object whose member `listName` is an array of
/// records: its elements that are plain objects become FlatRecords of `schema` (in QVariants),
/// decoded straight from the bytes; everything else is what Value::toVariant() gives. On input
/// the direct path does not take, the same bytes go through the Value path instead, so the
/// result always equals that path's. False on undecodable input (`error` says why).
bool decodeAmf3Reply(QByteArrayView data, const QString& listName, const RecordSchema& schema, QVariant& out,
                     DecodeError* error = nullptr);

} // namespace brivo::amf

Q_DECLARE_METATYPE(brivo::amf::FlatRecord)
