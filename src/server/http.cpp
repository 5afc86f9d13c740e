/*
 * Implements the case-insensitive header list and the body-too-large error that can be recognized
 * again later.
 */
#include "server/http.h"

#include "base/format.h"

namespace server {

std::string_view Headers::get(std::string_view name) const {
    for (const auto& [key, value] : fields_)
        if (base::equalFold(key, name)) return value;
    return {};
}

bool Headers::has(std::string_view name) const {
    for (const auto& field : fields_)
        if (base::equalFold(field.first, name)) return true;
    return false;
}

void Headers::set(std::string_view name, std::string value) {
    // Removes every case-insensitive match before appending, so the name is left once, at the end
    // of the order.
    std::erase_if(fields_, [&](const auto& field) { return base::equalFold(field.first, name); });
    fields_.emplace_back(std::string(name), std::move(value));
}

namespace {
constexpr std::string_view kTooLarge = "el cuerpo de la solicitud supera el límite de 16 MiB";
}

// The error is recognized by its exact message text alone.
bool isBodyTooLarge(const base::Error& error) { return error.message() == kTooLarge; }
base::Error bodyTooLarge() { return base::Error(std::string(kTooLarge)); }

}  // namespace server
