/*
 * Walks the cause chain. text joins the messages with ": ", and osCode returns the first nonzero
 * code it meets from this layer inward. wrap makes a new outer layer with code 0 and the same
 * source location, which holds a copy, or the moved original, as its shared cause.
 */
#include "base/error.h"

namespace base {

std::string Error::text() const {
    if (!cause_) return message_;
    return message_ + ": " + cause_->text();
}

int Error::osCode() const {
    for (const Error* e = this; e != nullptr; e = e->cause_.get())
        if (e->osCode_ != 0) return e->osCode_;
    return 0;
}

Error Error::wrap(std::string prefix) const& {
    Error outer(std::move(prefix), 0, where_);
    outer.cause_ = std::make_shared<const Error>(*this);
    return outer;
}

Error Error::wrap(std::string prefix) && {
    Error outer(std::move(prefix), 0, where_);
    outer.cause_ = std::make_shared<const Error>(std::move(*this));
    return outer;
}

}  // namespace base
