/*
 * Wraps dlopen and dlsym and keeps the text of the first failure, which isComplete() goes by.
 */
#include "SharedLibrary.h"

#include <dlfcn.h>

using namespace Qt::StringLiterals;

SharedLibrary::SharedLibrary(const char *file)
    : m_file(QString::fromLocal8Bit(file))
    , m_handle(dlopen(file, RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle)
        m_error = QString::fromLocal8Bit(dlerror());
}

void *SharedLibrary::lookUp(const char *name)
{
    // The constructor has already stored the reason, so m_error is left alone.
    if (!m_handle)
        return nullptr;
    dlerror();
    void *function = dlsym(m_handle, name);
    if (!function && m_error.isEmpty())
        m_error = m_file + u" lacks the function "_s + QString::fromLatin1(name);
    return function;
}
