-- Neovim's own LSP client (0.7 and later) against `mirvak lsp`: opens a document, waits for its
-- diagnostics, hovers a question and a word, completes a word, goes to a definition, renames a
-- word, applies the "Write answers" code action, and asks for the code lenses and (raw, since
-- 0.7 has no client for them) the inlay hints. Every result goes to one JSON file, which the test
-- compares with mirvak's own output. Run as
--   MIRVAK=... MIRVAK_DOCUMENT=... MIRVAK_RESULT=... nvim --headless --clean -c 'luafile THIS'
local results = { steps = {} }
local timeout = 20000

local function finish()
  local file = assert(io.open(vim.env.MIRVAK_RESULT, 'w'))
  file:write(vim.fn.json_encode(results))
  file:close()
  vim.cmd('qa!')
end

local function step(name, run)
  local ok, problem = pcall(run)
  table.insert(results.steps, { name = name, ok = ok, problem = ok and vim.NIL or tostring(problem) })
end

local function lines()
  return vim.api.nvim_buf_get_lines(0, 0, -1, false)
end

-- The one result of a request to the one client.
local function ask(method, params)
  local responses, problem = vim.lsp.buf_request_sync(0, method, params, timeout)
  assert(responses, 'no response to ' .. method .. ': ' .. tostring(problem))
  for _, response in pairs(responses) do
    assert(not response.err, method .. ': ' .. vim.inspect(response.err))
    return response.result
  end
end

-- Puts the cursor on byte `column` (0-based) of line `line` (1-based), as a user would.
local function cursor(line, column)
  vim.api.nvim_win_set_cursor(0, { line, column })
  return vim.lsp.util.make_position_params(0, 'utf-16')
end

vim.cmd('edit ' .. vim.fn.fnameescape(vim.env.MIRVAK_DOCUMENT))
local buffer = vim.api.nvim_get_current_buf()
local published = nil
local client = vim.lsp.start_client({
  name = 'mirvak',
  cmd = { vim.env.MIRVAK, 'lsp' },
  root_dir = vim.fn.fnamemodify(vim.env.MIRVAK_DOCUMENT, ':h'),
  flags = { debounce_text_changes = 0 },
  handlers = {
    ['textDocument/publishDiagnostics'] = function(err, result, context, config)
      published = result
      vim.lsp.diagnostic.on_publish_diagnostics(err, result, context, config)
    end,
  },
})
vim.lsp.buf_attach_client(buffer, client)

step('diagnostics', function()
  assert(vim.wait(timeout, function() return published ~= nil end), 'no diagnostics')
  results.diagnostics = published.diagnostics
  -- As the client shows them: lines and byte columns, 0-based.
  results.shown = {}
  for _, diagnostic in ipairs(vim.diagnostic.get(buffer)) do
    table.insert(results.shown, { line = diagnostic.lnum, column = diagnostic.col,
                                  message = diagnostic.message })
  end
end)

local line = tonumber(vim.env.MIRVAK_QUESTION_LINE)
local question = tonumber(vim.env.MIRVAK_QUESTION_BYTE)
local word = tonumber(vim.env.MIRVAK_WORD_BYTE)

step('hover on a question', function()
  results.question_hover = ask('textDocument/hover', cursor(line, question)).contents.value
end)

step('hover on a word', function()
  results.word_hover = ask('textDocument/hover', cursor(line, word)).contents.value
end)

step('completion', function()
  local items = ask('textDocument/completion', cursor(line, word + 2))
  results.completion = {}
  for _, item in ipairs(items.items or items) do table.insert(results.completion, item.label) end
end)

step('definition', function()
  local locations = ask('textDocument/definition', cursor(line, word))
  vim.lsp.util.jump_to_location(locations[1], 'utf-16')
  results.definition = vim.api.nvim_win_get_cursor(0)
end)

step('inlay hints', function()
  local hints = ask('textDocument/inlayHint', {
    textDocument = { uri = vim.uri_from_bufnr(buffer) },
    range = { start = { line = 0, character = 0 }, ['end'] = { line = #lines(), character = 0 } },
  })
  results.inlay_hints = {}
  for _, hint in ipairs(hints) do
    table.insert(results.inlay_hints, { line = hint.position.line,
                                        character = hint.position.character,
                                        label = hint.label })
  end
end)

step('code lenses', function()
  vim.lsp.codelens.refresh()
  assert(vim.wait(timeout, function() return #vim.lsp.codelens.get(buffer) > 0 end), 'no lenses')
  results.code_lenses = {}
  for _, lens in ipairs(vim.lsp.codelens.get(buffer)) do
    table.insert(results.code_lenses, lens.command.title)
  end
end)

step('rename', function()
  local params = cursor(line, word)
  params.newName = vim.env.MIRVAK_NEW_NAME
  vim.lsp.util.apply_workspace_edit(ask('textDocument/rename', params), 'utf-16')
  results.renamed = lines()
end)

step('code action', function()
  local params = vim.lsp.util.make_range_params(0, 'utf-16')
  params.context = { diagnostics = {} }
  local actions = ask('textDocument/codeAction', params)
  assert(#actions == 1, 'actions: ' .. vim.inspect(actions))
  results.action_title = actions[1].title
  vim.lsp.util.apply_workspace_edit(actions[1].edit, 'utf-16')
  results.answered = lines()
end)

step('stop', function()
  vim.lsp.stop_client(client)
  assert(vim.wait(timeout, function() return vim.lsp.client_is_stopped(client) end), 'not stopped')
end)

finish()
