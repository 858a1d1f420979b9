/*
 * Replaces the global operator new and delete so that each allocation through them bumps a counter
 * and, while recording is on, leaves its call stack in a fixed table. A caller starts recording,
 * may take a mark and roll back to it, then stops. Stopping turns the raw addresses into function
 * names, drops frames of the allocator and libraries, and merges stacks that read the same into
 * counted sites. The hook runs inside every such allocation, so it must never depend on allocating
 * itself.
 */
#include "bench/alloc_count.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <thread>

namespace {

// Relaxed ordering is enough for this counter: the additions are atomic, and no other data is
// published through it.
std::atomic<std::int64_t> g_count{0};

// The stacks recorded while a report is asked for: a fixed table, so recording allocates nothing.
constexpr int kMaxRecords = 20000;
constexpr int kMaxFrames = 16;
struct Record {
    void* pc[kMaxFrames];
    int n;
};
// Static storage, about 2.7 MB with 8-byte pointers (20000 records of 136 bytes), so it exists
// before the first allocation is hooked.
Record g_records[kMaxRecords];
// Counts claimed slots and may run past kMaxRecords once the table is full, so readers clamp it
// before using it as a length.
std::atomic<int> g_recorded{0};
std::atomic<bool> g_recording{false};
std::thread::id g_mainThread;
// Set while a stack is being taken. Should backtrace allocate, the nested call is counted but
// returns before it can recurse into another backtrace.
thread_local bool t_inHook = false;

// Counts first, for any thread, then records only on the thread that started recording. With a
// single recording thread, each slot has one writer.
void noteAllocation() {
    g_count.fetch_add(1, std::memory_order_relaxed);
    if (!g_recording.load(std::memory_order_relaxed) || t_inHook) return;
    if (std::this_thread::get_id() != g_mainThread) return;
    const int i = g_recorded.fetch_add(1, std::memory_order_relaxed);
    // A full table drops further stacks, while the allocation count above stays exact.
    if (i >= kMaxRecords) return;
    t_inHook = true;
    g_records[i].n = backtrace(g_records[i].pc, kMaxFrames);
    t_inHook = false;
}

void* allocate(std::size_t n) {
    noteAllocation();
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t n, std::align_val_t a) {
    noteAllocation();
    // posix_memalign rejects alignments below the size of a pointer: a request for 4 is raised to
    // 8 on a 64-bit system. Its memory is released with free, like that of malloc, so all the
    // delete operators can be the same.
    const std::size_t align = std::max(sizeof(void*), static_cast<std::size_t>(a));
    void* p = nullptr;
    if (posix_memalign(&p, align, n ? n : 1) == 0) return p;
    throw std::bad_alloc();
}

}  // namespace

// Counting replacements of the global allocation functions; malloc and free pair up, which
// the compiler cannot see across the replaced operators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace bench {

std::int64_t allocationCount() {
    return g_count.load(std::memory_order_relaxed);
}

void startRecordingSites() {
    void* prime[2];
    // Done before recording is switched on, so these allocations do not show up as a site.
    backtrace(prime, 2);  // the first call loads the unwinder, which allocates
    g_mainThread = std::this_thread::get_id();
    g_recorded.store(0);
    g_recording.store(true);
}

int recordedSites() {
    return std::min(g_recorded.load(), kMaxRecords);
}

void forgetRecordedSince(int mark) {
    // Lowering the counter is all it takes, as the next allocation overwrites the slots. With a
    // mark of 120 and 135 stacks recorded, the last 15 are gone. A mark at or beyond the current
    // count changes nothing.
    if (mark < recordedSites()) g_recorded.store(mark);
}

namespace {

// The function name without its parameter list ("engine::Foo::bar(int) const" ->
// "engine::Foo::bar").
std::string shortName(std::string name) {
    // Depth counts open brackets, so a parenthesis inside template arguments does not end the
    // name: f<void (int)>(char) becomes f<void (int)>.
    int depth = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<' || c == '{' || c == '[') ++depth;
        if (c == '>' || c == '}' || c == ']') --depth;
        // A parenthesis at position 0 opens "(anonymous namespace)", not a parameter list.
        if (c != '(' || depth != 0 || i == 0) continue;
        // Skips the pair that belongs to the name, so Foo::operator()(int) is cut at the second
        // pair and gives Foo::operator().
        if (i >= 8 && name.compare(i - 8, 8, "operator") == 0) continue;  // operator()
        return name.substr(0, i);
    }
    return name;
}

// Frames of the allocator and the standard library say nothing of who asked.
bool uninteresting(const std::string& name) {
    static const char* const kPrefixes[] = {"operator new",
                                            "std::",
                                            "__gnu_cxx::",
                                            "void std::",
                                            "??",
                                            "malloc",
                                            "(anonymous namespace)::allocate",
                                            "(anonymous namespace)::noteAllocation",
                                            "bench::",
                                            "nlohmann::"};
    for (const char* p : kPrefixes)
        if (name.rfind(p, 0) == 0) return true;
    return name.empty();
}

// Names for the program's own addresses through addr2line (it knows static functions and
// lines from the debug information); other libraries by their exported symbols.
std::map<void*, std::string> symbolize(const std::vector<void*>& pcs) {
    std::map<void*, std::string> names;
    std::vector<void*> own;
    std::vector<std::uintptr_t> offsets;
    Dl_info self{};
    // The load address of the module holding this function tells the program's own addresses from
    // those of other libraries.
    dladdr(reinterpret_cast<void*>(&symbolize), &self);
    for (void* pc : pcs) {
        Dl_info info{};
        if (dladdr(pc, &info) && info.dli_fbase == self.dli_fbase) {
            own.push_back(pc);
            // addr2line wants offsets from the load address. A recorded address is where the call
            // returns to, which may already belong to the next source line; one byte less lies
            // inside the call: base + 0x1235 is looked up as 0x1234.
            offsets.push_back(reinterpret_cast<std::uintptr_t>(pc) -
                              reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1);
            continue;
        }
        std::string name = "??";
        if (info.dli_sname) {
            int status = 0;
            char* d = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            name = status == 0 && d ? d : info.dli_sname;
            std::free(d);
        }
        names[pc] = shortName(name);
    }
    if (own.empty()) return names;
    char exe[4096];
    // readlink adds no terminating zero, hence the byte kept free and the zero written below.
    const ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len <= 0) return names;
    exe[len] = 0;
    // The addresses go on the command line, so only the answer flows through a pipe.
    std::vector<std::string> args = {"addr2line", "-f", "-C", "-e", exe};
    char buf[32];
    for (std::uintptr_t off : offsets) {
        std::snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(off));
        args.push_back(buf);
    }
    std::vector<char*> argv;
    // These pointers refer into args, which must not change from here until the child has been
    // started.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fromChild[2];
    if (pipe(fromChild) != 0) return names;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fromChild[1], STDOUT_FILENO);
        close(fromChild[0]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The parent must give up its copy of the write end, or reading would never see the end of the
    // output.
    close(fromChild[1]);
    std::FILE* in = fdopen(fromChild[0], "r");
    char line[4096];
    for (void* pc : own) {
        std::string fn, where;
        // With -f, addr2line answers each address with two lines, the function and then file:line,
        // in the order asked. Both must be read for each address to keep names and addresses in
        // step.
        if (in && std::fgets(line, sizeof line, in)) fn = line;
        if (in && std::fgets(line, sizeof line, in)) where = line;
        while (!fn.empty() && (fn.back() == '\n' || fn.back() == '\r')) fn.pop_back();
        while (!where.empty() && (where.back() == '\n' || where.back() == '\r')) where.pop_back();
        if (auto slash = where.rfind('/'); slash != std::string::npos)
            where = where.substr(slash + 1);
        // Cuts a trailing note: "mixer.cpp:12 (discriminator 3)" becomes "mixer.cpp:12".
        if (auto paren = where.find(" ("); paren != std::string::npos) where.resize(paren);
        std::string name = shortName(fn);
        if (!where.empty() && where[0] != '?') name += " (" + where + ")";
        names[pc] = name;
    }
    if (in) std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    return names;
}

}  // namespace

std::vector<AllocationSite> stopRecordingSites(int depth) {
    // Turned off first, so the allocations made while building the report are not recorded.
    g_recording.store(false);
    const int n = std::min(g_recorded.load(), kMaxRecords);
    std::vector<void*> pcs;
    for (int i = 0; i < n; ++i)
        for (int f = 0; f < g_records[i].n; ++f) pcs.push_back(g_records[i].pc[f]);
    std::sort(pcs.begin(), pcs.end());
    // Stacks share many addresses; each distinct one is looked up once.
    pcs.erase(std::unique(pcs.begin(), pcs.end()), pcs.end());
    const auto names = symbolize(pcs);
    std::map<std::vector<std::string>, long> sites;
    for (int i = 0; i < n; ++i) {
        std::vector<std::string> frames;
        // Only frames that are kept count towards depth, so library frames do not use up the
        // limit.
        for (int f = 0; f < g_records[i].n && int(frames.size()) < depth; ++f) {
            auto it = names.find(g_records[i].pc[f]);
            const std::string& name = it == names.end() ? std::string("??") : it->second;
            if (!uninteresting(name)) frames.push_back(name);
        }
        // Stacks that differ only in dropped or deeper frames fall together here. A stack with no
        // frame worth showing is counted under an empty list.
        ++sites[frames];
    }
    std::vector<AllocationSite> out;
    for (auto& [frames, count] : sites) out.push_back({frames, count});
    std::sort(out.begin(), out.end(),
              [](const AllocationSite& a, const AllocationSite& b) { return a.count > b.count; });
    return out;
}

}  // namespace bench
