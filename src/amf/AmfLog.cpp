/*
 * Defines the Qt logging category with the id brivo.amf.writer.
 */
#include "AmfLog.h"

namespace brivo::amf {

Q_LOGGING_CATEGORY(lcAmfWriter, "brivo.amf.writer")

} // namespace brivo::amf
