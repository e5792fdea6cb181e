#include "listfile/new_files.h"

namespace ordeline {

NewFilesList makeNewFilesList(DosPaths& paths, const std::string& reportDir) {
  NewFilesList list;
  list.paths = &paths;
  list.fileName = reportDir + "NEWFILES.DAT";
  return list;
}

// Until dates are read, no entry counts as new and the list gets no lines.
void beginArea(NewFilesList& list, std::string_view) { list.titleWritten = false; }

bool isNew(NewFilesList&, std::string_view, std::string_view) { return false; }

void appendLine(NewFilesList&, std::string_view) {}

void closeNewFiles(NewFilesList& list) {
  if (list.file.isOpen()) closeFile(list.file);
}

}  // namespace ordeline
