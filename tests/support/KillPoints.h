#pragma once
// Work run in a child process that is killed (SIGKILL) just before one of its system calls that
// change files, as a crash or kill -9 at that point would stop it. Every state the disk can be
// left in lies between two such calls, so killing before the first, the second, ... call
// reaches each of them, and counting calls instead of waiting a time lands on the same point
// on a slow, busy machine. Linux on x86-64 (ptrace, with a seccomp filter that stops the child
// only at those calls).
//
//   const int calls = Testing::RunKilledAt(save, 0).changes;  // the whole save, counted
//   for (int point = 1; point <= calls; ++point)
//       Testing::RunKilledAt(save, point);                     // cut off before call `point`

#include <gtest/gtest.h>

#include <cstddef>
#include <fcntl.h>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Testing {

struct KilledRun {
    bool killed = false; // stopped at the point asked for, before the call was made
    int changes = 0;     // the file-changing calls it made
};

// The calls that change files; an open counts only when it may create the file, which the
// tracer tells from its flags.
constexpr long FileChangingCalls[] = {
    SYS_write,    SYS_pwrite64, SYS_writev, SYS_pwritev,  SYS_rename,  SYS_renameat,  SYS_renameat2,
    SYS_link,     SYS_linkat,   SYS_unlink, SYS_unlinkat, SYS_fsync,   SYS_fdatasync, SYS_ftruncate,
    SYS_truncate, SYS_fchmod,   SYS_fchown, SYS_mkdir,    SYS_mkdirat, SYS_openat,    SYS_open,
};

inline bool ChangesFiles(const user_regs_struct& regs) {
    if (regs.orig_rax == SYS_openat)
        return (regs.rdx & O_CREAT) != 0;
    if (regs.orig_rax == SYS_open)
        return (regs.rsi & O_CREAT) != 0;
    return true;
}

// In the child: only the calls above stop it for the tracer, so the rest run at full speed.
inline bool TraceOnlyFileChanges() {
    std::vector<sock_filter> filter{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const long call : FileChangingCalls) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Runs body in a child process killed before its killAt-th file-changing call (counted from
// 1); with 0, or when body makes fewer, it runs to its end (and must end normally).
inline KilledRun RunKilledAt(const std::function<void()>& body, int killAt) {
    KilledRun run;
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "no child process";
        return run;
    }
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(111);
        raise(SIGSTOP);
        if (!TraceOnlyFileChanges())
            _exit(112);
        body();
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        ADD_FAILURE() << "the child could not be traced (ptrace refused?)";
        return run;
    }
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL);
    long passOn = 0; // a signal the child got, handed on to it
    for (;;) {
        if (ptrace(PTRACE_CONT, child, nullptr, passOn) != 0 ||
            waitpid(child, &status, 0) != child) {
            ADD_FAILURE() << "lost the traced child";
            return run;
        }
        passOn = 0;
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        if (status >> 8 != (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) {
            passOn = WSTOPSIG(status);
            continue;
        }
        user_regs_struct regs{};
        ptrace(PTRACE_GETREGS, child, nullptr, &regs);
        if (ChangesFiles(regs) && ++run.changes == killAt) {
            --run.changes;
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            run.killed = true;
            return run;
        }
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the traced work ended by itself with status " << status;
    return run;
}

} // namespace Testing
