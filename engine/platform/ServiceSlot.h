// SPDX-License-Identifier: MIT
// The installed form of one platform service: its desktop form, made on the
// first Get, until the program or a test installs another with Set. Both may
// be called from any thread. A reference from Get stays valid until the next
// Set, so a form is swapped only while nothing is using the old one (at start
// and between tests).
#pragma once

#include <memory>
#include <mutex>

namespace zv {

template <class T, class Desktop>
class ServiceSlot {
public:
    T& Get() {
        std::lock_guard lock(mutex_);
        if (!service_)
            service_ = std::make_shared<Desktop>();
        return *service_;
    }

    void Set(std::unique_ptr<T> service) {
        std::lock_guard lock(mutex_);
        service_ = std::move(service);
    }

    // Installs `service` (empty: the desktop form again on the next Get) and
    // hands back the form it replaces, so a test can put that one back.
    std::shared_ptr<T> Exchange(std::shared_ptr<T> service) {
        std::lock_guard lock(mutex_);
        std::swap(service_, service);
        return service;
    }

private:
    std::mutex mutex_;
    // Shared, so a form may hand its own work threads a share of itself.
    std::shared_ptr<T> service_;
};

}  // namespace zv
