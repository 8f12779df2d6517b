/*
 * Turns the callback-based Firestore calls into blocking ones for tests: each helper starts a
 * call, then runs the main queue until its completion has been called, and returns what the
 * completion delivered. DocumentDatabaseTest, parameterised by Engine, configures Firestore in
 * SetUp with a SQLite store in a per-test folder or a PostgreSQL store on a fresh database, and
 * replaces it in TearDown.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Firebase/Firestore.h"
#include "Platform/Firebase/PostgresDocumentStore.h"
#include "Platform/Firebase/SqliteDocumentStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPostgres.h"

namespace platform::firebase::test {

enum class Engine { embedded, server };

// Runs the main loop until `done` holds (the engines answer from their own queue).
inline void waitFor(const std::function<bool()>& done) {
    // Waits up to 20 seconds; a fatal assertion in a helper returns only from the helper, so the
    // caller carries on with whatever the completion left unset.
    ASSERT_TRUE(dispatch::MainQueue::shared().runUntil(done, 20)) << "no answer from the document database";
}

// Returns no value on success; update chooses updateData over setData with the same fields and
// completion.
inline std::optional<FirestoreError> writeDocument(const DocumentReference& document, bool update, DocumentData fields) {
    bool answered = false;
    std::optional<FirestoreError> result;
    auto completion = [&](std::optional<FirestoreError> error) {
        answered = true;
        result = std::move(error);
    };
    if (update) {
        document.updateData(std::move(fields), completion);
    } else {
        document.setData(std::move(fields), completion);
    }
    waitFor([&] { return answered; });
    return result;
}

inline std::optional<DocumentData> readDocument(const DocumentReference& document) {
    bool answered = false;
    std::optional<DocumentData> data;
    document.getDocument([&](std::optional<DocumentSnapshot> snapshot, std::optional<FirestoreError> error) {
        answered = true;
        // An error is a non-fatal failure, and the function then returns no data.
        EXPECT_FALSE(error) << error->description();
        if (snapshot) {
            data = snapshot->data();
        }
    });
    waitFor([&] { return answered; });
    return data;
}

struct Found {
    std::vector<std::string> ids;
    std::optional<FirestoreError> error;
};

inline Found findDocuments(const Query& query) {
    bool answered = false;
    Found found;
    query.getDocuments([&](std::optional<QuerySnapshot> snapshot, std::optional<FirestoreError> error) {
        answered = true;
        // Exactly one of snapshot and error is expected on each answer.
        EXPECT_NE(snapshot.has_value(), error.has_value());
        found.error = std::move(error);
        if (snapshot) {
            for (const auto& document : snapshot->documents) {
                found.ids.push_back(document.documentID());
            }
        }
    });
    waitFor([&] { return answered; });
    return found;
}

inline std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    // Gives each test instance a Sqlite or Postgres suffix instead of a number.
    return info.param == Engine::embedded ? "Sqlite" : "Postgres";
}

// The default database on a fresh engine of the parameter's kind: a new SQLite file in a folder of
// the test's own, or a new database in this process's throw-away PostgreSQL cluster.
class DocumentDatabaseTest : public ::testing::TestWithParam<Engine> {
protected:
    // Resets the main queue first so work left by an earlier test cannot answer this one; an
    // ASSERT failure here ends the test before anything is configured.
    void SetUp() override {
        dispatch::MainQueue::shared().reset(dispatch::ClockMode::Virtual);
        if (GetParam() == Engine::embedded) {
            Firestore::configure(std::make_unique<SqliteDocumentStore>(Firestore::embeddedFile(folder.path())));
            return;
        }
        std::string problem;
        auto* cluster = pravix::test::TestPostgres::shared(problem);
        ASSERT_NE(cluster, nullptr) << problem;
        serverURL = cluster->newDatabaseURL(problem);
        ASSERT_FALSE(serverURL.empty()) << problem;
        Firestore::configure(std::make_unique<PostgresDocumentStore>(serverURL));
    }

    void TearDown() override {
        // Replaces the store configured in SetUp, so this test's engine does not stay configured
        // in Firestore after the test.
        Firestore::configure(std::make_unique<SqliteDocumentStore>(""));
        dispatch::MainQueue::shared().reset(dispatch::ClockMode::Virtual);
    }

    // As a member it is created before SetUp runs, so its path is ready when SetUp builds the
    // SQLite file.
    pravix::test::TempDir folder;
    std::string serverURL;  // the server engine's database
};

}  // namespace platform::firebase::test
