// The scripts the window hands to the page, run in a real JavaScript engine (no display needed).

#include "shell/hosts/gtk/page_scripts.hpp"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <vector>

namespace brisvane::shell::desktop {
namespace {

// A JavaScript context with `window` as its global object and a receiver that records.
class Page {
 public:
  Page() : context_(jsc_context_new()) { run("var window = globalThis; var got = [];"); }
  ~Page() { g_object_unref(context_); }

  std::string run(const std::string& script) {
    JSCValue* value = jsc_context_evaluate(context_, script.c_str(), -1);
    JSCException* exception = jsc_context_get_exception(context_);
    std::string text;
    if (exception != nullptr) {
      text = std::string("exception: ") + jsc_exception_get_message(exception);
      jsc_context_clear_exception(context_);
    } else if (char* json = jsc_value_to_json(value, 0)) {
      text = json;
      g_free(json);
    } else {
      text = "undefined";
    }
    g_object_unref(value);
    return text;
  }

 private:
  JSCContext* context_;
};

TEST(EventDeliveryScript, CallsTheReceiverOncePerMessageInOrder) {
  Page page;
  page.run("window.__brisvaneReceive = (m) => got.push(m);");
  EXPECT_EQ(page.run(event_delivery_script(
                {R"({"event":"a","payload":{"n":1}})", R"({"event":"b","payload":null})"})),
            "true");
  EXPECT_EQ(page.run("got"), R"([{"event":"a","payload":{"n":1}},{"event":"b","payload":null}])");
}

TEST(EventDeliveryScript, ReportsNothingDeliveredWhileThePageHasNoReceiver) {
  Page page;
  EXPECT_EQ(page.run(event_delivery_script({R"({"event":"a","payload":{}})"})), "false");
  page.run("window.__brisvaneReceive = 5;");
  EXPECT_EQ(page.run(event_delivery_script({R"({"event":"a","payload":{}})"})), "false");
}

TEST(EventDeliveryScript, TextInsideMessagesStaysData) {
  struct Case {
    std::string message;
    std::string received;  // what the page sees, as JSON
  };
  const std::vector<Case> cases = {
      {R"({"event":"x","payload":"\"]); got.push('injected'); (["})",
       R"({"event":"x","payload":"\"]); got.push('injected'); (["})"},
      {"{\"event\":\"x\",\"payload\":\"line\xE2\x80\xA8separator\"}",
       "{\"event\":\"x\",\"payload\":\"line\xE2\x80\xA8separator\"}"},
      {R"({"event":"x","payload":"</script><script>got.push(1)</script>"})",
       R"({"event":"x","payload":"</script><script>got.push(1)</script>"})"},
      // Not JSON: left out rather than pasted into the script.
      {"got.push('raw')", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Page page;
    page.run("window.__brisvaneReceive = (m) => got.push(m);");
    EXPECT_EQ(page.run(event_delivery_script({c.message})), "true");
    EXPECT_EQ(page.run("got"), c.received.empty() ? "[]" : "[" + c.received + "]");
  }
}

TEST(EventDeliveryScript, AThrowingListenerDoesNotCostTheMessagesAfterIt) {
  Page page;
  page.run(
      "var console = { error() {} };"
      "window.__brisvaneReceive = (m) => { if (m.event === 'bad') throw new Error('x');"
      " got.push(m.event); };");
  EXPECT_EQ(page.run(event_delivery_script(
                {R"({"event":"bad","payload":{}})", R"({"event":"good","payload":{}})"})),
            "true");
  EXPECT_EQ(page.run("got"), R"(["good"])");
}

TEST(AppAddress, OnlyTheEmbeddedPageIsAllowedAtTheTop) {
  struct Case {
    const char* uri;
    bool allowed;
  };
  const Case cases[] = {
      {"brisvane://app/index.html", true},
      {"brisvane://app/", true},
      {"brisvane://app/index.html?x=1#top", true},
      {"brisvane://application/index.html", false},
      {"brisvane://app.evil/index.html", false},
      {"brisvane://other/index.html", false},
      {"https://example.invalid/", false},
      {"file:///etc/passwd", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_app_address(c.uri), c.allowed) << c.uri;
}

}  // namespace
}  // namespace brisvane::shell::desktop
