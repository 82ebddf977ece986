#pragma once

#include "pulse_server.h"
#include "scoped_environment.h"
#include "temporary_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace albrisa::test {

// Starts a private PulseAudio server for each test and points this process's libpulse at it,
// or skips the test where no such server can run.
class PrivateServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.emplace(directory_.path() / "pulse");
        if (!server_->start()) {
            GTEST_SKIP() << "no private PulseAudio server here: " << server_->failure();
        }
        pointAt(server_->address());
    }

    // Subclasses drop their clients first.
    void TearDown() override {
        environment_.reset();
        server_.reset();
    }

    // Clients read these when they connect: only ever the given server, never the machine's
    // configuration. Set while no client thread runs.
    void pointAt(const std::string& address) {
        directory_.write("client.conf");
        const std::filesystem::path home = directory_.path() / "client-home";
        std::filesystem::create_directories(home);
        environment_.reset();
        environment_.emplace(std::initializer_list<std::pair<const char*, const char*>>{});
        for (const auto& [name, value] :
             {std::pair<std::string, std::string>{"PULSE_SERVER", address},
              {"PULSE_CLIENTCONFIG", (directory_.path() / "client.conf").string()},
              {"HOME", home.string()},
              {"XDG_CONFIG_HOME", home.string()},
              {"XDG_RUNTIME_DIR", home.string()},
              {"PULSE_RUNTIME_PATH", home.string()}}) {
            environment_->set(name.c_str(), value.c_str());
        }
    }

    std::string missingServer() const {
        return "unix:" + (directory_.path() / "nobody-listens").string();
    }

    TemporaryDirectory directory_;
    std::optional<PulseServer> server_;
    std::optional<ScopedEnvironment> environment_;
};

} // namespace albrisa::test
