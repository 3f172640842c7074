/*
 * Declares the logging category that including sources can log to.
 */
#pragma once

#include <QLoggingCategory>

namespace brivo::amf {

Q_DECLARE_LOGGING_CATEGORY(lcAmfWriter)

} // namespace brivo::amf
