#pragma once

// Private to the library: the AMF3 codec core, shared by the AMF3 reader/writer and by the
// AMF0 reader/writer for values behind the AVM+ switch.

#include "AmfCursor.h"
#include "AmfRecords.h"
#include "AmfRefTable.h"
#include "AmfValue.h"

#include <QHash>
#include <QList>

#include <vector>

namespace brivo::amf::detail {

/// Decodes AMF3 values from a cursor; the three reference tables live as long as the decoder.
/// Values become Value trees; readReply() reads a reply's records straight into FlatRecords.
class Amf3Decoder {
public:
    Amf3Decoder(Cursor& cursor, int maxDepth)
        : m_c(cursor)
        , m_maxDepth(maxDepth) {}

    bool readValue(Value& out);
    /// The reply object of decodeAmf3Reply(). False also where the direct path does not apply
    /// (then declined() is true and the caller takes the Value path).
    bool readReply(const QString& listName, const RecordSchema& schema, QVariant& out);
    bool declined() const { return m_declined; }

private:
    struct Traits {
        QString className;
        QList<QString> sealed;
        bool dynamic = false;
        bool externalizable = false;
        const RecordSchema* schema = nullptr; ///< what `fields` resolved the sealed names against
        std::vector<int> fields;
    };
    /// A string table entry: the text is decoded on first use, so a text kept as UTF-8 is never
    /// converted at all.
    struct Text {
        const char* data = nullptr;
        qsizetype size = 0;
        mutable QString text;
        mutable bool decoded = false;
        const RecordSchema* schema = nullptr; ///< what `field` resolved the name against
        int field = -1;
        const QString& get() const {
            if (!decoded) {
                text = QString::fromUtf8(data, size);
                decoded = true;
            }
            return text;
        }
    };

    bool readU29(quint32& v, const char* what);
    /// The string's table index (-1 for ""), without decoding its text.
    bool readStringIndex(qsizetype& index, const char* what);
    bool readString(QString& out, const char* what);
    bool readInlineText(quint32 header, qsizetype at, QString& out, const char* what);
    bool objectRef(quint32 header, qsizetype at, Value& out);
    /// Enters a value read straight into a record: only the Value path could give it again.
    qsizetype openOpaque();
    bool readObject(Value& out, qsizetype at);
    /// An object's header after its marker: a reference (out set, traits -1) or its traits.
    bool readObjectHeader(qsizetype at, Value& out, qsizetype& traits);
    bool readObjectBody(qsizetype traits, qsizetype at, Value& out);
    /// Sealed then dynamic members: `member(nameIndex, sealedIndex)` reads each value.
    template <class Member>
    bool readMembers(qsizetype traits, Member&& member);
    bool readTraits(quint32 header, qsizetype at, qsizetype& traits);
    bool readArray(Value& out, qsizetype at);
    bool readVector(quint8 marker, Value& out, qsizetype at);
    bool readDictionary(Value& out, qsizetype at);
    bool enter(qsizetype at);
    // The direct path.
    bool readRecordList(const RecordSchema& schema, QVariant& out);
    bool readRecord(const RecordSchema& schema, QVariant& out);
    bool readField(FlatRecord::Builder& record, int field);
    bool readVariant(QVariant& out);
    int fieldOf(qsizetype nameIndex, const RecordSchema& schema);
    bool decline() {
        m_declined = true;
        return false;
    }

    Cursor& m_c;
    int m_maxDepth;
    QList<Text> m_strings;
    RefTable m_objects;
    std::vector<bool> m_opaque; ///< per object (up to the last opaque one): read into a record
    QList<Traits> m_traits;
    FlatRecord::Builder m_record; ///< the record being read
    bool m_declined = false;
};

template <class Member>
bool Amf3Decoder::readMembers(qsizetype traits, Member&& member) {
    // The traits table may grow while members are read: index it anew each time.
    const qsizetype sealed = m_traits.at(traits).sealed.size();
    for (qsizetype i = 0; i < sealed; ++i) {
        if (!member(qsizetype(-1), i))
            return false;
    }
    while (m_traits.at(traits).dynamic) {
        qsizetype name = -1;
        if (!readStringIndex(name, "a dynamic member name"))
            return false;
        if (name < 0)
            break;
        if (!member(name, qsizetype(-1)))
            return false;
    }
    return true;
}

/// Encodes AMF3 values, emitting references for repeated strings, traits and shared bodies.
class Amf3Encoder {
public:
    explicit Amf3Encoder(ByteWriter& out)
        : m_out(out) {}

    void writeValue(const Value& v);
    /// Forgets the reference tables (a new, independent AMF3 context).
    void reset();
    /// Starts another top-level value in the same context: the tables keep counting (as a
    /// reader keeping them for the whole buffer does) but nothing from earlier values is
    /// referenced, which readers with per-value tables would resolve differently.
    void beginValue() {
        m_stringMark = m_stringCount;
        m_objectMark = m_objectCount;
        m_traitsMark = m_traitsCount;
    }

private:
    void writeU29(quint32 v);
    void writeString(const QString& s);
    void writeUtf8Body(QStringView s);
    bool writeRef(const Value& v);
    void writeBackReference(const Value& v);
    void writeObject(const Value& v);
    void writeArray(const Value& v);

    /// Looks key up for a reference; otherwise gives it the next index and returns -1. The
    /// maps hold index + 1, so that one operator[] both finds and inserts.
    template <typename Map, typename Key>
    int lookup(Map& map, const Key& key, int& count, int mark) {
        int& slot = map[key];
        if (slot > 0 && slot - 1 >= mark)
            return slot - 1;
        slot = ++count;
        return -1;
    }

    ByteWriter& m_out;
    QHash<QString, int> m_strings;
    QHash<const void*, int> m_objects;
    QList<Value> m_keep; ///< keeps written bodies alive so their addresses stay unique
    struct Open {
        int index;
        quint8 marker;
    };
    std::vector<Open> m_open;            ///< the values being written, outermost first
    QHash<QString, int> m_traits;        ///< traits with sealed members or static, by a key of all
    QHash<QString, int> m_dynamicTraits; ///< dynamic traits without sealed members, by class name
    QHash<QString, int> m_otherTraits;   ///< externalizable traits, by class name
    int m_stringCount = 0, m_objectCount = 0, m_traitsCount = 0; ///< entries a reader has so far
    int m_stringMark = 0, m_objectMark = 0, m_traitsMark = 0;    ///< first entry of the current value
};

} // namespace brivo::amf::detail
