#pragma once

#include "support/pulse_client.h"
#include "support/pulse_server.h"
#include "support/scoped_environment.h"
#include "support/temporary_directory.h"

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
        environment_.reset();
        environment_.emplace(std::initializer_list<std::pair<const char*, const char*>>{});
        pointClientsAt(*environment_, address, directory_.path());
    }

    std::string missingServer() const {
        return "unix:" + (directory_.path() / "nobody-listens").string();
    }

    TemporaryDirectory directory_;
    std::optional<PulseServer> server_;
    std::optional<ScopedEnvironment> environment_;
};

} // namespace albrisa::test
