// SPDX-License-Identifier: MIT
// Something that finishes later (a resource load, a URL request). Polled by
// routines waiting on it; always completed on the main thread.
#pragma once

namespace zv {

class AsyncRequest {
public:
    virtual ~AsyncRequest() = default;
    virtual bool IsDone() const = 0;
};

}  // namespace zv
