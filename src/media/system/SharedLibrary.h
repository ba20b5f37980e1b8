#pragma once
// A system library opened when it is first needed rather than by the program's loader at exec, where
// mapping and relocating it and everything it pulls in would stand between exec and the first window.

namespace media {

class SharedLibrary {
public:
    // Opens `soname`; loaded() tells whether that worked. An opened library stays for the rest of the run.
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return m_handle != nullptr; }

    // Points `function` at the function `name` as a linked program would find it: a definition the
    // program already has (one preloaded ahead of the library, say) comes first, then the library's.
    // False when neither has it.
    template <typename Function>
    bool bind(Function*& function, const char* name) const
    {
        function = reinterpret_cast<Function*>(address(name));
        return function != nullptr;
    }

private:
    void* address(const char* name) const;
    void* m_handle = nullptr;
};

// The members of a function table: one pointer per function, named and typed after it.
#define TAMAROKU_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
// Binds one member of `table` in `library`; chained with && after `true`.
#define TAMAROKU_LIBRARY_BIND(name) &&library.bind(table.name, #name)

// The table of `soname`'s functions, filled by `bindAll` on the first call; nullptr when the library is
// missing or lacks one of them. Each Table type names one library. Thread-safety: any thread.
template <typename Table>
const Table* openLibrary(const char* soname, bool (*bindAll)(const SharedLibrary& library, Table& table))
{
    static const Table* const opened = [&]() -> const Table* {
        static const SharedLibrary library(soname);
        static Table table;
        return library.loaded() && bindAll(library, table) ? &table : nullptr;
    }();
    return opened;
}

}  // namespace media
