// zel-service: local stand-in for Tirnavel's online service.
//
//   zel-service serve --data FOLDER [--port N] [--port-file FILE]
//                     [--client-marker TEXT] [--quiet]
//                     [--max-upload-mb N] [--max-connections N] [--catalogue DIR]
//       Listens on 127.0.0.1 only. Port 0 (the default) takes any free port.
//       Prints "zel-service listening on 127.0.0.1:<port>" once it accepts
//       requests. Stops on SIGINT or SIGTERM. Uploads larger than
//       --max-upload-mb (default 512) are refused; at most --max-connections
//       (default 256) connections are served at once, each one request.
//       Users, works, products and sessions live in FOLDER/service.db; an
//       old FOLDER/users.txt is imported once. The first start on a folder
//       loads the demo catalogue from DIR (default: service-catalogue beside
//       the program) into it. An upload is written into FOLDER/incoming
//       until it is whole; what an earlier run left unfinished is removed at
//       start. One serve at a time on a FOLDER.
//
//   zel-service add-user --data FOLDER --user NAME [--kind CODE]
//       Adds or replaces a user; the password is read from the first line of
//       the standard input (not echoed on a terminal). CODE is the account
//       code the sign-in reports: 10 (default), 20, 30, or 40 for a shop.
#include "OnlineSettings.h"
#include "ServiceApp.h"
#include "ServiceServer.h"
#include "UserStore.h"

#include <httplib.h>

#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <pthread.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

void usage()
{
    std::fprintf(stderr,
                 "usage:\n"
                 "  zel-service serve --data FOLDER [--port N] [--port-file FILE]"
                 " [--client-marker TEXT] [--quiet] [--max-upload-mb N] [--max-connections N] [--catalogue DIR]\n"
                 "  zel-service add-user --data FOLDER --user NAME [--kind CODE]"
                 "   (password on standard input)\n");
}

// Options "--name value" and flags "--name"; false on anything else.
bool parseOptions(int argc, char** argv, int first, const std::map<std::string, bool>& known,
                  std::map<std::string, std::string>& values)
{
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto it = known.find(arg);
        if (it == known.end()) {
            std::fprintf(stderr, "zel-service: unknown option %s\n", arg.c_str());
            return false;
        }
        if (it->second) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zel-service: %s needs a value\n", arg.c_str());
                return false;
            }
            values[arg] = argv[++i];
        } else {
            values[arg] = "1";
        }
    }
    return true;
}

// The demo catalogue made at build time, beside the program.
std::filesystem::path defaultCatalogueFolder()
{
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path() / "service-catalogue";
}

bool parseNumber(const std::string& text, unsigned long max, unsigned long& value)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoul(text);
    return value <= max;
}

std::string readPassword()
{
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "Password: ");
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

int addUser(int argc, char** argv)
{
    std::map<std::string, std::string> opt;
    if (!parseOptions(argc, argv, 2, {{"--data", true}, {"--user", true}, {"--kind", true}}, opt)
        || !opt.count("--data") || !opt.count("--user")) {
        usage();
        return 2;
    }
    unsigned long kind = 10;
    if (opt.count("--kind") && !parseNumber(opt["--kind"], 0xFFFFFFFFul, kind)) {
        std::fprintf(stderr, "zel-service: --kind takes an unsigned number\n");
        return 2;
    }
    ZelService::DataFolder data(opt["--data"]);
    ZelService::ServiceDatabase db(data.databaseFile());
    std::string error;
    if (!ZelService::openServiceData(data, db, &error)) {
        std::fprintf(stderr, "zel-service: %s\n", error.c_str());
        return 1;
    }
    const std::string password = readPassword();
    ZelService::UserStore users(db);
    if (!users.addUser(opt["--user"], password, static_cast<unsigned>(kind), &error)) {
        std::fprintf(stderr, "zel-service: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "zel-service: user %s stored\n", opt["--user"].c_str());
    return 0;
}

int serve(int argc, char** argv)
{
    std::map<std::string, std::string> opt;
    if (!parseOptions(argc, argv, 2,
                      {{"--data", true}, {"--port", true}, {"--port-file", true},
                       {"--client-marker", true}, {"--quiet", false}, {"--max-upload-mb", true},
                       {"--max-connections", true}, {"--catalogue", true}},
                      opt)
        || !opt.count("--data")) {
        usage();
        return 2;
    }
    unsigned long port = 0;
    if (opt.count("--port") && !parseNumber(opt["--port"], 65535, port)) {
        std::fprintf(stderr, "zel-service: --port takes a number from 0 to 65535\n");
        return 2;
    }

    unsigned long uploadMb = 512;
    if (opt.count("--max-upload-mb") && (!parseNumber(opt["--max-upload-mb"], 1024ul * 1024, uploadMb) || uploadMb == 0)) {
        std::fprintf(stderr, "zel-service: --max-upload-mb takes a number from 1 to 1048576\n");
        return 2;
    }
    unsigned long connections = 256;
    if (opt.count("--max-connections")
        && (!parseNumber(opt["--max-connections"], 4096, connections) || connections == 0)) {
        std::fprintf(stderr, "zel-service: --max-connections takes a number from 1 to 4096\n");
        return 2;
    }

    ZelService::ServiceOptions options;
    options.maxUploadBytes = static_cast<std::size_t>(uploadMb) << 20;
    options.dataFolder = opt["--data"];
    options.clientMarker = opt.count("--client-marker") ? opt["--client-marker"] : ZEL_CLIENT_MARKER;
    options.logRequests = !opt.count("--quiet");
    options.catalogueFolder = opt.count("--catalogue") ? std::filesystem::path(opt["--catalogue"])
                                                       : defaultCatalogueFolder();
    ZelService::ServiceApp app(options);
    std::string error;
    if (!app.open(&error)) {
        std::fprintf(stderr, "zel-service: %s\n", error.c_str());
        return 1;
    }

    // SIGINT/SIGTERM are taken by one thread that stops the server; every
    // other thread (the server's workers too) has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ZelService::ServerLimits limits;
    limits.maxBodyBytes = options.maxUploadBytes;
    limits.maxConnections = connections;
    ZelService::ServiceServer server(limits);
    app.install(server);

    const char* host = "127.0.0.1";
    const int bound = server.bindTo(host, static_cast<int>(port));
    if (bound <= 0) {
        std::fprintf(stderr, "zel-service: cannot listen on %s:%lu\n", host, port);
        return 1;
    }
    if (opt.count("--port-file")) {
        std::ofstream portFile(opt["--port-file"], std::ios::trunc);
        portFile << bound << '\n';
        if (!portFile) {
            std::fprintf(stderr, "zel-service: cannot write %s\n", opt["--port-file"].c_str());
            return 1;
        }
    }

    std::thread stopper([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stopServing();
    });
    stopper.detach();

    std::printf("zel-service listening on %s:%d\n", host, bound);
    std::fflush(stdout);
    const bool ok = server.serve();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "serve")
        return serve(argc, argv);
    if (command == "add-user")
        return addUser(argc, argv);
    usage();
    return command == "--help" || command == "-h" ? 0 : 2;
}
