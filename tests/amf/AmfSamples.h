#pragma once

// Values of every kind, shared by the codec and JSON tests.

#include "amf/AmfValue.h"

#include <vector>

namespace brivo::amf::samples {

struct Case {
    const char* name;
    Value value;
    Value viaAmf0; ///< what AMF0 gives back when it differs; undefined when the same
    Value viaAmf3 = {};
};

/// A record as the server sends them: nested object, array, null and undefined members.
Value sampleRecord();
/// One of each kind, including AMF3 traits and the externalizable wrappers.
std::vector<Case> everyType();

} // namespace brivo::amf::samples
