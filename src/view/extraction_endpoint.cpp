/*
 * Turns HTTP requests into calls on a PageExtraction and its results into JSON answers.
 * StartExtraction parses the body before it starts anything, so an unreadable request never
 * reaches the extraction; ServeExtraction only reads the state of one.
 */
#include "view/extraction_endpoint.h"

#include <cstdlib>
#include <string>

#include "report/json_text.h"
#include "view/extraction_request.h"

namespace morvane {

namespace {

constexpr char kJson[] = "application/json; charset=utf-8";

// The message can carry text from the request, such as an unknown field's name, so it goes through
// AppendJsonString and is not pasted in.
void Refuse(int status, const std::string& message, HttpResponse* response) {
  response->status = status;
  response->contentType = kJson;
  response->body = "{\"refused\":";
  AppendJsonString(response->body, message);
  response->body += "}";
}

}  // namespace

void StartExtraction(PageExtraction& extraction, uint32_t resourceCount, const HttpRequest& request,
                     HttpResponse* response) {
  Result<ExtractionRequest> asked = ParseExtractionRequest(request.body, resourceCount);
  if (!asked.ok()) return Refuse(400, asked.status().message(), response);
  Result<uint32_t> started = extraction.Start(asked.value());
  if (!started.ok()) return Refuse(409, started.status().message(), response);
  const uint32_t id = started.value();
  response->contentType = kJson;
  response->body = "{\"id\":" + std::to_string(id) + "}";
}

void ServeExtraction(const PageExtraction& extraction, const HttpRequest& request,
                     HttpResponse* response) {
  uint32_t id = 0;
  uint32_t from = 0;
  // Starting from NotFound gives a missing or malformed id or from the same 404 as a state that
  // StateJson does not return.
  Result<std::string> state = Status::NotFound("Not found");
  if (request.QueryNumber("id", &id) && request.QueryNumber("from", &from)) {
    state = extraction.StateJson(id, from);
  }
  if (!state.ok()) {
    response->status = 404;
    response->body = "Not found\n";
    return;
  }
  response->body = std::move(state).value();
  response->contentType = kJson;
}

}  // namespace morvane
