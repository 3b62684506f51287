// Stands in for the scheduler program in the main program's tests: appends its process id and
// arguments to the file named by CORVIMO_STANDIN_LOG, then waits to be ended (at most two
// minutes, so a failed test leaves nothing running for long).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (const char* log = std::getenv("CORVIMO_STANDIN_LOG")) {
        if (FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "%d", static_cast<int>(getpid()));
            for (int i = 1; i < argc; ++i)
                std::fprintf(file, "\t%s", argv[i]);
            std::fprintf(file, "\n");
            std::fclose(file);
        }
    }
    std::this_thread::sleep_for(std::chrono::minutes(2));
    return 0;
}
