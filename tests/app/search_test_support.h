// Shared pieces of the problem-search tests: a prompt that records every box
// as "title|text", and a fixture with the sample collection open, the search
// log in a folder of its own and the search's state cleared.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/navigation.h"
#include "app/core/problem_search.h"
#include "engine/position/language.h"
#include "engine/search/user_prompt.h"
#include "tests/app/sample_collection.h"
#include "tests/app/temp_paths.h"

// Records the message boxes; questions get `questionAnswer`, other boxes Ok.
class TitledMessagePrompt : public IUserPrompt {
 public:
  TPromptAnswer Ask(TPromptKind kind, const std::string& title, const std::string& text, TPromptAnswer) override {
    messages.push_back(title + "|" + text);
    return kind == TPromptKind::Question ? questionAnswer : TPromptAnswer::Ok;
  }
  void RequestRepaint() override {}
  std::vector<std::string> messages;
  TPromptAnswer questionAnswer = TPromptAnswer::Ok;
};

class SampleSearchTest : public ::testing::Test {
 protected:
  explicit SampleSearchTest(std::string logFolderStem) : m_logFolderStem(std::move(logFolderStem)) {}

  void SetUp() override {
    folder_ = UniqueTempPath(m_logFolderStem, "");
    std::filesystem::create_directories(folder_);
    SetProblemSearchLogFolder(folder_.string());
    SetUserPrompt(&prompt_);
    SetNavigationHooks(TNavigationHooks());
    LanguageId = 1;
    OpenCollectionFile(SampleCollectionPath());
    FindResults() = TFindResults();
  }
  void TearDown() override {
    SetStartHeuristics(nullptr);
    SetUserPrompt(nullptr);
    SetProblemSearchLogFolder("");
    LanguageId = 1;
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder_;
  TitledMessagePrompt prompt_;

 private:
  std::string m_logFolderStem;
};
