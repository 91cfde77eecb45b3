#include "engine/network/HttpResponse.h"

#include "engine/network/HttpRequest.h"

namespace engine {

HttpResponse::HttpResponse(HttpRequest* request) { setRef(_request, request); }

HttpResponse::~HttpResponse() {
    if (_request) _request->release();
}

}  // namespace engine
