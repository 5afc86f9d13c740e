/*
 * Chooses a command builder by dialect, writes its initialising preamble, then returns it wrapped
 * in the docBuilder adapter for that language.
 */
#include "server/dialect.h"

#include "base/format.h"

namespace server {

std::unique_ptr<docBuilder> newDocBuilder(std::string_view dialect, bool cancelChineseMode) {
    if (base::toLower(dialect) == "star") {
        auto b = starline::New();
        b.Init();
        return std::make_unique<starAdapter>(std::move(b));
    }
    auto b = escpos::New();
    b.Init();
    if (cancelChineseMode) b.CancelKanjiMode();
    return std::make_unique<escposAdapter>(std::move(b));
}

}  // namespace server
