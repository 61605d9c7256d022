// The one exception type of the system's own errors. Its text is the message
// the user reads (position and move texts, file errors, thread failures).
#pragma once

#include <exception>
#include <string>
#include <utility>

class SolverError : public std::exception {
 public:
  explicit SolverError(std::string message) : m_sMessage(std::move(message)) {}
  const char* what() const noexcept override { return m_sMessage.c_str(); }
  const std::string& Message() const { return m_sMessage; }

 private:
  std::string m_sMessage;
};
