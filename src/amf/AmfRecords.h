#pragma once

#include "AmfValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <utility>
#include <vector>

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
/// everything read through it. Numbers, booleans and the texts read from the wire live in one
/// shared block per record (texts as their UTF-8 bytes, made QString when read); other values
/// are kept as QVariants beside. Copies share the block until one of them is changed.
class FlatRecord {
public:
    FlatRecord() = default;
    explicit FlatRecord(const RecordSchema* schema);
    FlatRecord(const FlatRecord& other);
    FlatRecord(FlatRecord&& other) noexcept
        : d(std::exchange(other.d, nullptr)) {}
    FlatRecord& operator=(const FlatRecord& other);
    FlatRecord& operator=(FlatRecord&& other) noexcept {
        std::swap(d, other.d);
        return *this;
    }
    ~FlatRecord();
    static FlatRecord fromMap(const RecordSchema* schema, const QVariantMap& map);

    const RecordSchema* schema() const;
    bool has(int field) const;
    /// Texts of utf8 fields as QString.
    QVariant value(int field) const;
    /// A utf8 field's text as its bytes (empty when the field holds no text).
    QByteArray utf8(int field) const;
    void set(int field, const QVariant& v);
    void setUtf8(int field, const QByteArray& text);

    /// By name: the schema's field or a member beside.
    QVariant value(const QString& name) const;
    void insert(const QString& name, const QVariant& v);
    /// Sets a member the schema does not name, unless it is there already (the first one wins).
    void addExtra(const QString& name, const QVariant& v);
    QVariantMap toMap() const;

    class Builder;

private:
    /// A field's value: inline, as text in the block, or an index into the block's QVariants.
    struct Slot {
        enum Kind : quint8 { Absent, Invalid, Bool, Int, Int64, Double, Text, Other, OtherUtf8 };
        Kind kind = Absent;
        quint32 size = 0; ///< Text: bytes
        union {
            bool b;
            int i;
            qint64 l;
            double n;
            qsizetype at = 0; ///< Text: offset in the block's texts; Other: index of the QVariant
        };
    };
    struct Data;
    /// The block to change: this record's own (a copy when it is shared).
    Data* detach();

    Data* d = nullptr;
};

/// Fills records field by field, then hands each over in its one block: the decoder's way. The
/// first value of a field wins; one builder serves any number of records in turn.
class FlatRecord::Builder {
public:
    void begin(const RecordSchema* schema);
    bool has(int field) const;
    void setNull(int field);
    void setBool(int field, bool b);
    void setInt(int field, int i);
    /// As Value::toVariant() gives a number: int or qint64 when whole and in range.
    void setNumber(int field, double n);
    void setText(int field, const char* utf8, qsizetype size);
    void setVariant(int field, QVariant v);
    void addExtra(const QString& name, const QVariant& v);
    FlatRecord take();

private:
    Slot& slot(int field);

    const RecordSchema* m_schema = nullptr;
    std::vector<Slot> m_slots;
    std::vector<char> m_text;
    QList<QVariant> m_other;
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

Q_DECLARE_TYPEINFO(brivo::amf::FlatRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(brivo::amf::FlatRecord)
