/*
 * Gives libxml2's readers, documents and parser contexts a single owner each, so that leaving a
 * scope, by return or by exception, releases them through the matching libxml2 function; an empty
 * handle calls no deleter.
 */
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <memory>

namespace zuna::importer {

struct XmlTextReaderFreer {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};
struct XmlDocFreer {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlParserCtxtFreer {
  void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

using XmlTextReaderPtr = std::unique_ptr<xmlTextReader, XmlTextReaderFreer>;
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFreer>;
// Frees no document (ctxt->myDoc): for SAX handlers that build none.
using XmlParserCtxtPtr = std::unique_ptr<xmlParserCtxt, XmlParserCtxtFreer>;

}  // namespace zuna::importer
