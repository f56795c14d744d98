// Repair of the defective dental arch (about 566k triangles) as a whole run from the file:
// stl_open and stl_repair with every fix and admesh's default nearby settings (tolerance the
// shortest edge, increment a ten-thousandth of the diagonal, two passes), and the admesh
// program on the same file when it is installed. Each run is a child process measured alike:
// wall time and peak resident memory. The two statistics reports are compared line by line.
//
// Usage: bench_stlrepair [work folder]     (default: a new folder under /tmp)

#include "ArchMesh.h"

#include "meshlib/StlFile.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>

namespace {

struct RunResult
{
    bool ok = false;
    double seconds = 0;
    double peakMb = 0;
};

// Runs argv in a child whose standard output goes to outputPath.
RunResult runChild(const std::vector<std::string> &args, const std::string &outputPath)
{
    RunResult result;
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        const int fd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            dup2(fd, STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakMb = double(usage.ru_maxrss) / 1024.0;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// The repair as the child runs it: open, repair, report on standard output.
int repairFile(const char *path)
{
    stl_file stl;
    if (!stl_open(&stl, path)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    stl_repair(&stl, true, false, false, 0.f, false, 0.f, true, 2, false, false, false, false,
               false, false);
    stl_stats_out(&stl, stdout, path);
    return 0;
}

bool onPath(const char *program)
{
    const char *path = std::getenv("PATH");
    std::string paths = path ? path : "";
    size_t start = 0;
    while (start <= paths.size()) {
        const size_t end = std::min(paths.find(':', start), paths.size());
        const std::string candidate = paths.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// "Label : value" lines of a statistics report (the final column where there are two).
std::map<std::string, std::string> reportValues(const std::string &path)
{
    std::map<std::string, std::string> values;
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return values;
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        char *colon = std::strchr(line, ':');
        if (!colon)
            continue;
        std::string label(line, colon);
        while (!label.empty() && label.back() == ' ')
            label.pop_back();
        std::string value(colon + 1);
        while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
            value.pop_back();
        // "Number of parts : n        Volume   : v" holds two values.
        const size_t volume = value.find("Volume");
        if (volume != std::string::npos) {
            values["Volume"] = value.substr(value.find(':', volume) + 1);
            value = value.substr(0, volume);
            while (!value.empty() && value.back() == ' ')
                value.pop_back();
        }
        const size_t last = value.find_last_of(' ');
        values[label] = last == std::string::npos ? value : value.substr(last + 1);
    }
    std::fclose(file);
    return values;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--repair") == 0)
        return repairFile(argv[2]);

    std::string folder;
    if (argc > 1) {
        folder = argv[1];
    } else {
        char pattern[] = "/tmp/bench_stlrepair_XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            return 1;
        }
        folder = pattern;
    }
    const std::string model = folder + "/arch_defective.stl";
    {
        const TrelBench::ArchMesh arch = TrelBench::makeDentalArch();
        const std::vector<float> soup = TrelBench::defectiveSoup(arch);
        if (!TrelBench::writeBinaryStl(model, soup)) {
            std::fprintf(stderr, "cannot write %s\n", model.c_str());
            return 1;
        }
        std::printf("model: %zu triangles closed, %zu after the defects: %s\n",
                    arch.triangles.size() / 3, soup.size() / 9, model.c_str());
    }

    const std::string ourReport = folder + "/trel_report.txt";
    const RunResult ours = runChild({"/proc/self/exe", "--repair", model}, ourReport);
    std::printf("trel   stl_open + stl_repair: %s %.3f s, peak %.1f MB\n",
                ours.ok ? "ok" : "FAILED", ours.seconds, ours.peakMb);

    if (!onPath("admesh")) {
        std::printf("admesh is not installed: no comparison run (Debian package \"admesh\").\n");
        return ours.ok ? 0 : 1;
    }
    const std::string theirReport = folder + "/admesh_report.txt";
    const RunResult theirs = runChild({"admesh", model}, theirReport);
    std::printf("admesh default run:           %s %.3f s, peak %.1f MB\n",
                theirs.ok ? "ok" : "FAILED", theirs.seconds, theirs.peakMb);

    const auto a = reportValues(ourReport), b = reportValues(theirReport);
    bool same = true;
    for (const char *key :
         {"Number of facets", "Edges fixed", "Facets added", "Facets removed", "Facets reversed",
          "Degenerate facets", "Number of parts", "Backwards edges", "Normals fixed"}) {
        const std::string ourValue = a.count(key) ? a.at(key) : "?";
        const std::string theirValue = b.count(key) ? b.at(key) : "?";
        same = same && ourValue == theirValue;
        std::printf("  %-18s trel %10s   admesh %10s%s\n", key, ourValue.c_str(),
                    theirValue.c_str(), ourValue == theirValue ? "" : "   <- differs");
    }
    const double ourVolume = a.count("Volume") ? std::atof(a.at("Volume").c_str()) : 0;
    const double theirVolume = b.count("Volume") ? std::atof(b.at("Volume").c_str()) : 0;
    std::printf("  %-18s trel %10.3f   admesh %10.3f\n", "Volume", ourVolume, theirVolume);
    std::printf("counts %s; time %s; memory %s\n", same ? "agree" : "differ",
                ours.seconds <= theirs.seconds ? "no slower" : "slower",
                ours.peakMb <= theirs.peakMb ? "no more" : "more");
    return ours.ok ? 0 : 1;
}
