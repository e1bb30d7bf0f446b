// The entry points of libTQVCalcAndTrace.so.

#include "Controls.h"

ZK_COM_EXPORT_MODULE(calcandtrace::moduleInfo)
