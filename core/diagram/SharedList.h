// The lists a diagram is made of: std::vector's interface over Qt's implicitly shared QList, so
// a copied diagram shares every node, connection, drawing and point with its original until one
// list is changed, and only that list is copied then. This is what keeps undo snapshots cheap.
// As with any implicitly shared list, a reference or pointer into it is valid only while the
// list is neither changed nor copied: take copies first, then the references you write through.
#pragma once

#include <QList>
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace zelk {

template<typename T>
class SharedList
{
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T &;
    using const_reference = const T &;
    using iterator = typename QList<T>::iterator;
    using const_iterator = typename QList<T>::const_iterator;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    SharedList() = default;
    SharedList(std::initializer_list<T> items) : m_items(items) {}
    template<std::input_iterator Iterator>
    SharedList(Iterator first, Iterator last) : m_items(first, last) {}
    SharedList(const std::vector<T> &items) : m_items(items.begin(), items.end()) {}

    size_type size() const noexcept { return size_type(m_items.size()); }
    bool empty() const noexcept { return m_items.isEmpty(); }
    void reserve(size_type capacity) { m_items.reserve(qsizetype(capacity)); }
    void clear() { m_items.clear(); }

    // Reading never copies; every non-const access makes this list the only owner of its items.
    const T &operator[](size_type i) const { return m_items.at(qsizetype(i)); }
    T &operator[](size_type i) { return m_items[qsizetype(i)]; }
    const T &front() const { return m_items.constFirst(); }
    T &front() { return m_items.first(); }
    const T &back() const { return m_items.constLast(); }
    T &back() { return m_items.last(); }
    const T *data() const { return m_items.constData(); }
    T *data() { return m_items.data(); }

    const_iterator begin() const { return m_items.cbegin(); }
    const_iterator end() const { return m_items.cend(); }
    const_iterator cbegin() const { return m_items.cbegin(); }
    const_iterator cend() const { return m_items.cend(); }
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }

    void push_back(const T &item) { m_items.append(item); }
    void push_back(T &&item) { m_items.append(std::move(item)); }
    template<typename... Arguments>
    T &emplace_back(Arguments &&...arguments) { return m_items.emplaceBack(std::forward<Arguments>(arguments)...); }
    void pop_back() { m_items.removeLast(); }
    iterator erase(const_iterator at) { return m_items.erase(at); }
    iterator erase(const_iterator first, const_iterator last) { return m_items.erase(first, last); }
    // Removes the items that match, keeping the order of the rest; returns how many went.
    template<typename Predicate>
    size_type removeIf(Predicate matches) { return size_type(m_items.removeIf(matches)); }

    // Whether both lists still hold the very same items (one is an unchanged copy of the other).
    bool sharesItemsWith(const SharedList &other) const { return m_items.isSharedWith(other.m_items); }

    friend bool operator==(const SharedList &a, const SharedList &b) { return a.m_items == b.m_items; }
    friend bool operator==(const SharedList &a, const std::vector<T> &b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    QList<T> m_items;
};

} // namespace zelk
