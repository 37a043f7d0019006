// The page's requests of an extraction: POST /api/extract with the body of
// extraction_request.h starts one ({"id": its number}; 400 for a body it
// cannot read, 409 while another one runs or for a folder it refuses,
// each with {"refused": the message}), and GET /api/extract?id=N&from=K
// tells how it stands (PageExtraction::StateJson; 404 for any but the
// latest).
#ifndef MORVANE_VIEW_EXTRACTION_ENDPOINT_H_
#define MORVANE_VIEW_EXTRACTION_ENDPOINT_H_

#include <cstdint>

#include "view/http_server.h"
#include "view/page_extraction.h"

namespace morvane {

void StartExtraction(PageExtraction& extraction, uint32_t resourceCount, const HttpRequest& request,
                     HttpResponse* response);
void ServeExtraction(const PageExtraction& extraction, const HttpRequest& request,
                     HttpResponse* response);

}  // namespace morvane

#endif  // MORVANE_VIEW_EXTRACTION_ENDPOINT_H_
