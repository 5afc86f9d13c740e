// The shared holder of the current configuration record.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>

#include "config/config.h"

namespace config {

// Readers copy a handle under a read lock and then use the record without any lock:
// a stored record is never changed, and a replaced one lives while a reader holds it.
class Store {
public:
    explicit Store(Config cfg) : cfg_(std::make_shared<const Config>(std::move(cfg))) {}

    [[nodiscard]] std::shared_ptr<const Config> Get() const {
        std::shared_lock lock(mu_);
        return cfg_;
    }

    void Replace(Config cfg) {
        auto next = std::make_shared<const Config>(std::move(cfg));
        std::unique_lock lock(mu_);
        cfg_.swap(next);
        // The old record is released after the lock, by `next` going out of scope.
    }

private:
    mutable std::shared_mutex mu_;
    std::shared_ptr<const Config> cfg_;
};

}  // namespace config
