// The backend in use: the installed one, or else the quiet backend.
#include <cstdio>

#include "internal.hpp"
#include "platform.hpp"

namespace {
platform_backend* installed = nullptr;
}  // namespace

platform_backend& platform() { return installed ? *installed : rt::quiet_backend(); }

void platform_install(platform_backend* backend) { installed = backend; }

void platform_backend::message(std::string_view text) {
  std::fprintf(stderr, "%s: %.*s\n", message_name(), static_cast<int>(text.size()), text.data());
}

void platform_backend::pass_on(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }
