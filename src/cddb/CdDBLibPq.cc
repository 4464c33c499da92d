/*
 * Loads libpq on first use with dlopen and resolves every function listed in QVO_LIBPQ_FUNCTIONS
 * into one table kept for the whole process. Once the table is complete, later calls return it
 * without loading anything again.
 */
#include "cddb/CdDBLibPq.h"

#include <dlfcn.h>

namespace {

constexpr const char* kLibPq = "libpq.so.5";

}  // namespace

const CdDBLibPq* CdDBLoadLibPq(std::string* error) {
  static CdDBLibPq functions;
  // The flag is set only after every function is found, so a failed attempt is tried again in full
  // on the next call.
  static bool loaded = false;
  if (loaded) return &functions;
  void* library = dlopen(kLibPq, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    if (error != nullptr) *error = std::string("cannot load ") + kLibPq + ": " + dlerror();
    return nullptr;
  }
  // Lookups fill a local table, so the shared table never holds a partial set.
  CdDBLibPq found{};
  bool complete = true;
#define QVO_LIBPQ_LOOKUP(name)                                                \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, #name)); \
  if (found.name == nullptr) {                                                \
    complete = false;                                                         \
    if (error != nullptr) *error = std::string(kLibPq) + " lacks " #name;     \
  }
  // When several functions are missing, *error names only the last one looked up.
  QVO_LIBPQ_FUNCTIONS(QVO_LIBPQ_LOOKUP)
#undef QVO_LIBPQ_LOOKUP
  // The library stays loaded: connections may live until the process ends.
  if (!complete) return nullptr;
  functions = found;
  loaded = true;
  return &functions;
}
