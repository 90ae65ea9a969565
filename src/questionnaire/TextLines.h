#pragma once
// The lines of a free-text section, held once: each a view of bytes in
// which every line ends in CR LF, as the file holds them. A section read
// from a file is a view of the file's own bytes, which it keeps alive;
// lines added one by one are held in bytes of its own. A section of a
// million lines costs the bytes of its lines and nothing per line.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace question {

class TextLines {
public:
    TextLines() = default;
    TextLines(std::initializer_list<std::string_view> lines);
    // `count` lines of `bytes`, each ended by CR LF, which `owner` holds.
    TextLines(std::shared_ptr<const std::string> owner, std::string_view bytes, std::size_t count);

    void push_back(std::string_view line);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // The lines in order, each without its line end.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view*;
        using reference = const std::string_view&;

        const_iterator() = default;
        const std::string_view& operator*() const { return line_; }
        const std::string_view* operator->() const { return &line_; }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return rest_.data() == other.rest_.data(); }

    private:
        friend class TextLines;
        explicit const_iterator(std::string_view rest);

        std::string_view rest_;  // from this line on, line ends included
        std::string_view line_;
        std::size_t next_ = 0;  // where the next line begins in rest_
    };
    const_iterator begin() const { return const_iterator(bytes_); }
    const_iterator end() const { return const_iterator(bytes_.substr(bytes_.size())); }

    friend bool operator==(const TextLines& a, const TextLines& b) { return a.bytes_ == b.bytes_; }

private:
    std::shared_ptr<const std::string> owner_;
    bool ownBytes_ = false;  // owner_ was made here, to add lines to
    std::string_view bytes_;
    std::size_t count_ = 0;
};

}  // namespace question
