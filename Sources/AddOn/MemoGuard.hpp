// MemoGuard.hpp - scope guards for host memory: an element memo, a handle, a library part location.
#pragma once

#include "ACAPinc.hpp"
#include "IOLocation.hpp"

// Releases the memo's handles (ACAPI_DisposeElemMemoHdls) when the scope ends, unless released.
class [[nodiscard]] MemoGuard {
public:
    explicit MemoGuard(API_ElementMemo& memo) : memo(&memo) {}
    ~MemoGuard() {
        if (memo != nullptr) ACAPI_DisposeElemMemoHdls(memo);
    }
    MemoGuard(const MemoGuard&) = delete;
    MemoGuard& operator=(const MemoGuard&) = delete;
    void* operator new(std::size_t) = delete;
    void release() { memo = nullptr; }

private:
    API_ElementMemo* memo;
};

// Kills a handle when the scope ends.
template <class T>
class [[nodiscard]] HandleGuard {
public:
    explicit HandleGuard(T**& handle) : handle(&handle) {}
    ~HandleGuard() {
        if (handle != nullptr && *handle != nullptr) BMKillHandle(reinterpret_cast<GSHandle*>(handle));
    }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
    void* operator new(std::size_t) = delete;
    void release() { handle = nullptr; }

private:
    T*** handle;
};
