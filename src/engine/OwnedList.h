// A list that owns its records. Reading it looks like reading a vector of
// plain pointers (iteration, indexing, front() and back() give T*), while
// adding, removing and clearing go through std::unique_ptr so a record has
// exactly one owner and is destroyed exactly once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace ZelCore {

template <class T>
class OwnedList {
    using Store = std::vector<std::unique_ptr<T>>;

public:
    // Walks the list giving the records as plain (non-owning) pointers.
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        iterator() = default;
        T* operator*() const { return m_it->get(); }
        T* operator[](difference_type n) const { return m_it[n].get(); }
        iterator& operator++() { ++m_it; return *this; }
        iterator operator++(int) { iterator old = *this; ++m_it; return old; }
        iterator& operator--() { --m_it; return *this; }
        iterator operator--(int) { iterator old = *this; --m_it; return old; }
        iterator& operator+=(difference_type n) { m_it += n; return *this; }
        iterator& operator-=(difference_type n) { m_it -= n; return *this; }
        friend iterator operator+(iterator it, difference_type n) { return it += n; }
        friend iterator operator+(difference_type n, iterator it) { return it += n; }
        friend iterator operator-(iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const iterator& a, const iterator& b) { return a.m_it - b.m_it; }
        friend bool operator==(const iterator& a, const iterator& b) { return a.m_it == b.m_it; }
        friend bool operator!=(const iterator& a, const iterator& b) { return a.m_it != b.m_it; }
        friend bool operator<(const iterator& a, const iterator& b) { return a.m_it < b.m_it; }
        friend bool operator>(const iterator& a, const iterator& b) { return a.m_it > b.m_it; }
        friend bool operator<=(const iterator& a, const iterator& b) { return a.m_it <= b.m_it; }
        friend bool operator>=(const iterator& a, const iterator& b) { return a.m_it >= b.m_it; }

    private:
        friend class OwnedList;
        explicit iterator(typename Store::const_iterator it) : m_it(it) {}
        typename Store::const_iterator m_it;
    };
    using const_iterator = iterator;
    using value_type = T*;
    using size_type = std::size_t;

    OwnedList() = default;
    // A list taking ownership of records made with new.
    static OwnedList adopting(std::initializer_list<T*> made)
    {
        OwnedList list;
        for (T* item : made)
            list.adopt(item);
        return list;
    }
    OwnedList(OwnedList&&) noexcept = default;
    OwnedList& operator=(OwnedList&&) noexcept = default;
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;

    iterator begin() const { return iterator(m_items.cbegin()); }
    iterator end() const { return iterator(m_items.cend()); }
    size_type size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    T* operator[](size_type i) const { return m_items[i].get(); }
    T* at(size_type i) const { return m_items.at(i).get(); }
    T* front() const { return m_items.front().get(); }
    T* back() const { return m_items.back().get(); }
    void reserve(size_type n) { m_items.reserve(n); }

    // The records as plain pointers, for code that only reads them; they
    // stay owned by this list.
    std::vector<T*> view() const
    {
        std::vector<T*> out;
        out.reserve(m_items.size());
        for (const auto& item : m_items)
            out.push_back(item.get());
        return out;
    }

    void push_back(std::unique_ptr<T> item) { m_items.push_back(std::move(item)); }
    // Makes a record at the end of the list; returns it.
    template <class... Args>
    T* emplace_back(Args&&... args)
    {
        m_items.push_back(std::make_unique<T>(std::forward<Args>(args)...));
        return m_items.back().get();
    }
    // Takes ownership of a record made with new; returns it.
    T* adopt(T* item)
    {
        m_items.emplace_back(item);
        return item;
    }
    iterator insert(iterator pos, std::unique_ptr<T> item)
    {
        return iterator(m_items.insert(pos.m_it, std::move(item)));
    }
    // Moves all of another list's records to the end of this one.
    void append(OwnedList&& other)
    {
        for (auto& item : other.m_items)
            m_items.push_back(std::move(item));
        other.m_items.clear();
    }

    // Destroys the record(s) and returns the position after.
    iterator erase(iterator pos) { return iterator(m_items.erase(pos.m_it)); }
    iterator erase(iterator first, iterator last) { return iterator(m_items.erase(first.m_it, last.m_it)); }
    // Destroys that record if this list holds it; false when it does not.
    bool remove(const T* item)
    {
        auto it = find(item);
        if (it == m_items.end())
            return false;
        m_items.erase(it);
        return true;
    }
    // Destroys every record the predicate (given T*) selects, keeping the
    // order of the others.
    template <class Pred>
    void removeIf(Pred pred)
    {
        m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                     [&](const std::unique_ptr<T>& p) { return pred(p.get()); }),
                      m_items.end());
    }
    // Hands a record over to the caller (the list forgets it); null when
    // the list does not hold it.
    std::unique_ptr<T> release(const T* item)
    {
        auto it = find(item);
        if (it == m_items.end())
            return nullptr;
        std::unique_ptr<T> out = std::move(*it);
        m_items.erase(it);
        return out;
    }
    void clear() { m_items.clear(); }
    void swap(OwnedList& other) noexcept { m_items.swap(other.m_items); }
    friend void swap(OwnedList& a, OwnedList& b) noexcept { a.swap(b); }

private:
    typename Store::iterator find(const T* item)
    {
        return std::find_if(m_items.begin(), m_items.end(),
                            [item](const std::unique_ptr<T>& p) { return p.get() == item; });
    }

    Store m_items;
};

} // namespace ZelCore
