// The library turns every exception into a failure, which would hide a fault such as a bad `at` or
// a JSON value of the wrong kind. The linker sends each of its `catch` clauses through here.
#include <cxxabi.h>
#include <json/value.h>

#include <typeinfo>

#include "steps.h"

extern "C" void* __real___cxa_begin_catch(void* exception) noexcept;

extern "C" void* __wrap___cxa_begin_catch(void* exception) noexcept {
    void* caught = __real___cxa_begin_catch(exception);
    const std::type_info& type = *abi::__cxa_current_exception_type();
    // jsoncpp's way to refuse a text that is nested too deeply.
    fuzz::require(type == typeid(Json::RuntimeError), type.name());
    return caught;
}
