#pragma once

// An array view: lets an array variable look at another array's storage with other bounds,
// without copying. While a view is active the viewed variable describes foreign storage; it is
// released (the variable's own description written back) by FreePoint2 or at the end of the
// view's life, and must be released before that storage changes size or goes away.

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kovra {

// One dimension of an array: the number of elements and the lowest index.
struct SafeArrayBound {
    qint32 cElements = 0;
    qint32 lLbound = 0;
};

// An array variable: its descriptor (start of the storage and the bounds per dimension, the first
// dimension varying fastest) and the storage it owns.
template <typename T> class SafeArray {
public:
    SafeArray() = default;
    explicit SafeArray(std::vector<SafeArrayBound> bounds) { redim(std::move(bounds)); }
    SafeArray(const SafeArray &) = delete;
    SafeArray &operator=(const SafeArray &) = delete;

    // Gives the variable new own storage; refused while the variable views foreign storage.
    void redim(std::vector<SafeArrayBound> bounds)
    {
        if (m_data != m_storage.data())
            throw std::logic_error("SafeArray: redim while viewing foreign storage");
        std::size_t count = bounds.empty() ? 0 : 1;
        for (const auto &b : bounds)
            count *= static_cast<std::size_t>(std::max<qint32>(b.cElements, 0));
        m_storage.assign(count, T());
        m_bounds = std::move(bounds);
        m_data = m_storage.data();
    }

    int dimensions() const { return int(m_bounds.size()); }
    // Bounds of dimension dim, counted from 1.
    qint32 LBound(int dim = 1) const { return m_bounds.at(std::size_t(dim - 1)).lLbound; }
    qint32 UBound(int dim = 1) const
    {
        const auto &b = m_bounds.at(std::size_t(dim - 1));
        return b.lLbound + b.cElements - 1;
    }
    std::size_t count() const
    {
        std::size_t n = m_bounds.empty() ? 0 : 1;
        for (const auto &b : m_bounds)
            n *= static_cast<std::size_t>(std::max<qint32>(b.cElements, 0));
        return n;
    }
    T *data() const { return m_data; }
    const std::vector<SafeArrayBound> &bounds() const { return m_bounds; }
    bool isView() const { return m_data != m_storage.data(); }

    T &operator()(qint32 i) { return m_data[offset({i})]; }
    T &operator()(qint32 i, qint32 j) { return m_data[offset({i, j})]; }
    const T &operator()(qint32 i) const { return m_data[offset({i})]; }
    const T &operator()(qint32 i, qint32 j) const { return m_data[offset({i, j})]; }

private:
    template <typename> friend class ClsImitationPoint2;

    std::size_t offset(std::initializer_list<qint32> indices) const
    {
        if (indices.size() != m_bounds.size())
            throw std::out_of_range("SafeArray: wrong number of dimensions");
        std::size_t offset = 0, stride = 1;
        std::size_t dim = 0;
        for (qint32 index : indices) {
            const auto &b = m_bounds[dim++];
            if (index < b.lLbound || index >= b.lLbound + b.cElements)
                throw std::out_of_range("SafeArray: subscript out of range: " + std::to_string(index));
            offset += std::size_t(index - b.lLbound) * stride;
            stride *= std::size_t(b.cElements);
        }
        return offset;
    }

    std::vector<T> m_storage;
    T *m_data = nullptr;
    std::vector<SafeArrayBound> m_bounds;
};

template <typename T> class ClsImitationPoint2 {
public:
    ClsImitationPoint2() = default;
    ClsImitationPoint2(const ClsImitationPoint2 &) = delete;
    ClsImitationPoint2 &operator=(const ClsImitationPoint2 &) = delete;
    ~ClsImitationPoint2() { FreePoint2(); }

    // Makes AnyArray describe the storage starting at TargetStartPoint with the given bounds.
    void MakePoint2(SafeArray<T> &AnyArray, const std::vector<SafeArrayBound> &SafeArrayBounds, T *TargetStartPoint)
    {
        FreePoint2();
        MakePoint3(&AnyArray, SafeArrayBounds, TargetStartPoint);
    }

    // The same for the array at ArrayPtr. A view still active on another array is released first:
    // that array would otherwise keep describing storage it does not own.
    void MakePoint3(SafeArray<T> *ArrayPtr, const std::vector<SafeArrayBound> &SafeArrayBounds, T *TargetStartPoint)
    {
        if (!ArrayPtr)
            throw std::invalid_argument("ClsImitationPoint2: no array");
        if (m_active && m_array != ArrayPtr)
            FreePoint2();
        if (!m_active) {
            m_savedData = ArrayPtr->m_data;
            m_savedBounds = ArrayPtr->m_bounds;
        }
        m_array = ArrayPtr;
        ArrayPtr->m_data = TargetStartPoint;
        ArrayPtr->m_bounds = SafeArrayBounds;
        m_active = true;
    }

    void FreePoint2()
    {
        if (!m_active)
            return;
        m_array->m_data = m_savedData;
        m_array->m_bounds = std::move(m_savedBounds);
        m_savedBounds.clear();
        m_array = nullptr;
        m_active = false;
    }

    // The array's descriptor, read without effect.
    std::pair<const T *, std::vector<SafeArrayBound>> ShowSafeArray(const SafeArray<T> &AnyArray) const
    {
        return {AnyArray.m_data, AnyArray.m_bounds};
    }

    bool isActive() const { return m_active; }

private:
    bool m_active = false;
    SafeArray<T> *m_array = nullptr;
    T *m_savedData = nullptr;
    std::vector<SafeArrayBound> m_savedBounds;
};

} // namespace kovra
