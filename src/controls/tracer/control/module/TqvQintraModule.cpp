// The entry points of libTqvQintra.so.

#include "QintraControl.h"

ZK_COM_EXPORT_MODULE(qintra::moduleInfo)
