// Shared libraries loaded on demand, through the dynamic linker (dlopen, dlsym).
#include "platform/system/shared_library.h"

#include <dlfcn.h>

namespace platform {
namespace {

// Keeps one library open from constructor to destructor, so addresses from Find must not be used
// after the object is gone.
platform::Problem LastLinkerProblem(const char* fallback) {
    const char* said = dlerror();
    return Failure(said != nullptr ? said : fallback);
}

}  // namespace

SharedLibrary::SharedLibrary(const char* soname) {
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) problem_ = LastLinkerProblem("cannot be loaded");
}

SharedLibrary::~SharedLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

void* SharedLibrary::Find(const char* name) {
    if (handle_ == nullptr) return nullptr;
    // Drops any older error text, so that what is reported belongs to this lookup.
    dlerror();
    void* address = dlsym(handle_, name);
    // The first problem stays; later failed lookups do not replace it.
    if (address == nullptr && !problem_) problem_ = LastLinkerProblem("function not found");
    return address;
}

}  // namespace platform
