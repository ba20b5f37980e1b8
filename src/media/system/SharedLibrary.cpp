/*
 * Wraps dlopen and dlsym; RTLD_LOCAL keeps the library's symbols out of the global lookup, so
 * address() asks its handle second.
 */
#include "media/system/SharedLibrary.h"

#include <dlfcn.h>

namespace media {

SharedLibrary::SharedLibrary(const char* soname) : m_handle(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}

void* SharedLibrary::address(const char* name) const
{
    if (m_handle == nullptr) return nullptr;
    if (void* linked = dlsym(RTLD_DEFAULT, name)) return linked;
    return dlsym(m_handle, name);
}

}  // namespace media
