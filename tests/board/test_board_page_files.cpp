// The game's web page as the board serves it at /play/: only the page's own
// files and the assets its files.json lists, whatever a request names; each
// with its kind and a hash to ask again with; and a "watch" link on the
// board's pages, and a link to the game on its front page, only when there
// is a page to watch and play in.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "board/api.h"
#include "board/page_files.h"
#include "board/store.h"
#include "board/worker.h"
#include "tests/board/board_fixture.h"
#include "tests/test_support.h"

namespace {

// Creates any missing parent folders first, so a nested path such as "page/背景/title.jpg" needs no
// setup of its own. Each call overwrites the whole file, and the refusal test relies on this to
// swap files.json from case to case.
void Write(const std::filesystem::path& path, const std::string& text) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// SetUp writes a page folder that has an index, a script and a files.json listing two assets under
// non-ASCII folder names. It also writes decoys the serving test expects a 404 for: an unlisted
// asset, a .txt, a Node runner inside the page, and secret.js one level above it.
class BoardPage : public ::testing::Test {
 protected:
  void SetUp() override {
    Write("page/index.html", "<!doctype html><title>the game</title>");
    Write("page/page.js", "\"use strict\";");
    Write("page/files.json", R"({"eager": [["背景/title.jpg", 4]], "soon": [], "late": [["音楽/stage 1.ogg", 3]]})");
    Write("page/背景/title.jpg", "jpeg");
    Write("page/音楽/stage 1.ogg", "ogg");
    Write("page/音楽/unlisted.ogg", "not listed");
    Write("page/notes.txt", "not a kind the page serves");
    Write("page/talvera-headless.js", "the runner for Node");
    Write("secret.js", "outside the page");
  }
  // Handles a GET in process, with no socket, straight through Api::Handle from a fixed client
  // address; a non-empty ifNoneMatch is passed on as the hash to ask again with.
  board::ApiResponse Get(board::Api& api, const std::string& target, const std::string& ifNoneMatch = "") {
    board::ApiRequest request{"GET", target, "", "", "", "192.0.2.1"};
    request.ifNoneMatch = ifNoneMatch;
    return api.Handle(request);
  }
  // Returns the first header whose name matches exactly, or "" when there is none, so a missing
  // header fails a comparison instead of throwing.
  static std::string Header(const board::ApiResponse& response, const std::string& name) {
    for (const auto& [key, value] : response.headers) {
      if (key == name) return value;
    }
    return "";
  }
  // Members are built in declaration order, so the scratch folder exists before the store opens
  // "board.sqlite" by its relative name, and it is destroyed after the store.
  ScratchFolder folder;
  std::unique_ptr<board::Store> store = board::OpenSqliteStore("board.sqlite");
};

TEST_F(BoardPage, OnlyThePagesFilesAreServed) {
  board::ApiOptions options;
  options.page = board::PageFiles::Load("page");
  board::Api api(*store, options);

  // The query after /play/ does not change the file chosen: the index comes back byte for byte.
  const auto index = Get(api, "/play/?replay=%2Fapi%2Fruns%2Fx%2Freplay");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.body, "<!doctype html><title>the game</title>");
  EXPECT_EQ(index.contentType, "text/html; charset=utf-8");
  EXPECT_NE(Header(index, "Content-Security-Policy").find("script-src 'self' 'wasm-unsafe-eval'"), std::string::npos);
  EXPECT_EQ(Header(index, "X-Talvera-Board"), "/api/");  // how the page finds the board

  const auto music = Get(api, "/play/%E9%9F%B3%E6%A5%BD/stage%201.ogg");  // 音楽/stage 1.ogg
  EXPECT_EQ(music.status, 200);
  EXPECT_EQ(music.body, "ogg");
  EXPECT_EQ(music.contentType, "audio/ogg");
  EXPECT_EQ(Get(api, "/play/page.js").contentType, "text/javascript; charset=utf-8");

  // Asked again with its hash: not sent again; another file's hash is not its own.
  const std::string etag = Header(music, "ETag");
  // Pinning the length keeps an empty or missing ETag from passing the 304 checks below.
  ASSERT_EQ(etag.size(), 34u);
  EXPECT_EQ(Get(api, "/play/%E9%9F%B3%E6%A5%BD/stage%201.ogg", etag).status, 304);
  EXPECT_EQ(Get(api, "/play/%E9%9F%B3%E6%A5%BD/stage%201.ogg", etag).body, "");
  EXPECT_EQ(Get(api, "/play/page.js", etag).status, 200);

  // Every one of these gets the same JSON 404 as an unknown API path: an unlisted asset, kinds the
  // page has none of, dot segments raw or percent-encoded, an empty segment, an encoded slash, a
  // NUL, the store's own file and a malformed escape.
  for (const char* target : {"/play/%E9%9F%B3%E6%A5%BD/unlisted.ogg", "/play/notes.txt", "/play/talvera-headless.js",
                             "/play/../secret.js", "/play/%2E%2E/secret.js", "/play//page.js", "/play/./page.js",
                             "/play/%2Fetc%2Fpasswd", "/play/%00", "/play/board.sqlite", "/play/%zz"}) {
    const auto refused = Get(api, target);
    EXPECT_EQ(refused.status, 404) << target;
    EXPECT_EQ(refused.contentType, "application/json") << target;
  }
  // "/play" without the slash is redirected to "/play/", and a method other than GET on a page
  // file gets 405.
  EXPECT_EQ(Get(api, "/play").status, 301);
  EXPECT_EQ(Header(Get(api, "/play"), "Location"), "/play/");
  EXPECT_EQ(api.Handle(board::ApiRequest{"POST", "/play/page.js", "", "", "", "192.0.2.1"}).status, 405);
}

TEST_F(BoardPage, AFolderThatIsNotAWholePageIsRefusedAtTheStart) {
  const struct {
    const char* what;
    const char* files;
  } cases[] = {
      {"a listed path leaving the folder", R"({"eager": [["../secret.js", 1]]})"},
      {"an absolute listed path", R"({"eager": [["/etc/passwd", 1]]})"},
      {"a listed file missing", R"({"late": [["音楽/gone.ogg", 1]]})"},
      {"a listed file of a kind the page has none of", R"({"late": [["notes.txt", 1]]})"},
      {"not JSON", "eager"},
      {"an entry that is not [path, size]", R"({"eager": [3]})"},
  };
  // Each case rewrites files.json, and loading must throw before any Api is built.
  for (const auto& c : cases) {
    Write("page/files.json", c.files);
    EXPECT_THROW(board::PageFiles::Load("page"), std::runtime_error) << c.what;
  }
  // With files.json emptied to {}, no listed asset is left to fail, so the throw can come only
  // from the missing index.html.
  std::filesystem::remove("page/index.html");
  Write("page/files.json", "{}");
  EXPECT_THROW(board::PageFiles::Load("page"), std::runtime_error);
  EXPECT_THROW(board::PageFiles::Load("nowhere"), std::runtime_error);
}

TEST_F(BoardPage, EveryRunCanBeWatchedWhenThereIsAPage) {
  const std::string replay = ShortGameReplay();
  board::Api bare(*store, board::ApiOptions{});
  const auto sent = bare.Handle(board::ApiRequest{"POST", "/api/runs?name=ann", replay, "", "", "192.0.2.1"});
  ASSERT_EQ(sent.status, 202);
  // Takes the 64 characters after "id":" in the body, which assumes a compact JSON body and an id
  // of exactly that length.
  const std::string id = sent.body.substr(sent.body.find("\"id\":\"") + 6, 64);
  // The replay's API path is percent-encoded as the replay query, the same form the index test
  // requested.
  const std::string watch = "/play/?replay=%2Fapi%2Fruns%2F" + id + "%2Freplay";

  // With no page loaded, /play/ is a 404 and none of the board's pages mentions /play/.
  EXPECT_EQ(Get(bare, "/play/").status, 404);
  EXPECT_EQ(Get(bare, "/").body.find("/play/"), std::string::npos);
  EXPECT_EQ(Get(bare, "/runs/" + id).body.find("/play/"), std::string::npos);
  EXPECT_EQ(Get(bare, "/names/ann").body.find("/play/"), std::string::npos);

  board::ApiOptions options;
  options.page = board::PageFiles::Load("page");
  board::Api api(*store, options);
  EXPECT_NE(Get(api, "/runs/" + id).body.find("href=\"" + watch + "\""), std::string::npos);
  EXPECT_NE(Get(api, "/names/ann").body.find("href=\"" + watch + "\""), std::string::npos);
}

// The front page links the game itself when the board serves it, on an
// empty board too: a newcomer finds the game there.
TEST_F(BoardPage, TheFrontPageLinksTheGameWhenThereIsAPage) {
  board::Api bare(*store, board::ApiOptions{});
  EXPECT_EQ(Get(bare, "/").body.find("href=\"/play/\""), std::string::npos);
  board::ApiOptions options;
  options.page = board::PageFiles::Load("page");
  board::Api api(*store, options);
  EXPECT_NE(Get(api, "/").body.find("href=\"/play/\""), std::string::npos);
  const auto sent = api.Handle(board::ApiRequest{"POST", "/api/runs?name=ann", ShortGameReplay(), "", "", "192.0.2.1"});
  ASSERT_EQ(sent.status, 202);
  // The worker runs in this thread and returns, so the front page has a listed run, checked by its
  // <tbody>, before the link is looked for again.
  const std::atomic<bool> stop{false};
  board::RunWorker(*store, board::WorkerOptions{}, stop, true);
  const auto listed = Get(api, "/");
  ASSERT_NE(listed.body.find("<tbody>"), std::string::npos) << listed.body;
  EXPECT_NE(listed.body.find("href=\"/play/\""), std::string::npos);
}

}  // namespace
