// A shared library loaded when it is first needed (dlopen), and the functions found in it: a
// program pays for a large library's start-up only in the command that uses it.
#pragma once

#include <string>

#include "platform/system/problem.h"

namespace platform {

class SharedLibrary {
  public:
    // Loads the library of that name (its soname, as the dynamic linker finds it); a failure is
    // kept as Problem().
    explicit SharedLibrary(const char* soname);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    // Why the library or a function could not be had, as the dynamic linker says; none if none.
    const MaybeProblem& Problem() const { return problem_; }
    // The address of the function `name`, or nullptr (and Problem() says why).
    void* Find(const char* name);

  private:
    void* handle_ = nullptr;
    MaybeProblem problem_;
};

}  // namespace platform
