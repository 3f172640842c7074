#pragma once

// Private to the library: the AMF3 codec core, shared by the AMF3 reader/writer and by the
// AMF0 reader/writer for values behind the AVM+ switch.

#include "AmfCursor.h"
#include "AmfRefTable.h"
#include "AmfValue.h"

#include <QHash>
#include <QList>

#include <vector>

namespace brivo::amf::detail {

/// Decodes AMF3 values from a cursor; the three reference tables live as long as the decoder.
class Amf3Decoder {
public:
    Amf3Decoder(Cursor& cursor, int maxDepth)
        : m_c(cursor)
        , m_maxDepth(maxDepth) {}

    bool readValue(Value& out);

private:
    struct Traits {
        QString className;
        QList<QString> sealed;
        bool dynamic = false;
        bool externalizable = false;
    };

    bool readU29(quint32& v, const char* what);
    bool readString(QString& out, const char* what);
    bool readInlineText(quint32 header, qsizetype at, QString& out, const char* what);
    bool objectRef(quint32 header, qsizetype at, Value& out);
    bool readObject(Value& out, qsizetype at);
    bool readTraits(quint32 header, qsizetype at, const Traits*& traits);
    bool readArray(Value& out, qsizetype at);
    bool readVector(quint8 marker, Value& out, qsizetype at);
    bool readDictionary(Value& out, qsizetype at);

    Cursor& m_c;
    int m_maxDepth;
    QList<QString> m_strings;
    RefTable m_objects;
    QList<Traits> m_traits;
};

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
