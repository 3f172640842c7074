// Decodes arbitrary bytes as shared-object messages of both types and re-encodes what decodes.
#include "rtmp/SharedObjectMessage.h"

#include <cstddef>
#include <cstdint>

using namespace brivo::rtmp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both types get the same bytes, and a failed AMF0 decode goes on to the AMF3 turn instead of
    // ending the run.
    for (const quint8 type : {MessageType::SharedObjectAmf0, MessageType::SharedObjectAmf3}) {
        Message m;
        m.typeId = type;
        m.payload = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
        SharedObjectMessage so;
        if (!SharedObjectCodec::decode(m, so))
            continue;
        const Message again =
            SharedObjectCodec::encode(so, type == MessageType::SharedObjectAmf3 ? brivo::amf::Encoding::Amf3
                                                                                : brivo::amf::Encoding::Amf0);
        SharedObjectMessage back;
        // Neither the result nor back is looked at: this step runs the decoder on the encoder's
        // own output without comparing the two.
        SharedObjectCodec::decode(again, back);
    }
    return 0;
}
