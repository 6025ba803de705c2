// The backend in use: the installed one, or else the quiet backend.
#include "internal.hpp"
#include "platform.hpp"

namespace {
platform_backend* installed = nullptr;
}  // namespace

platform_backend& platform() { return installed ? *installed : rt::quiet_backend(); }

void platform_install(platform_backend* backend) { installed = backend; }
