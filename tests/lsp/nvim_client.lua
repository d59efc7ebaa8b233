-- Neovim's own client against quorlin --lsp, headless: attach, format the
-- whole buffer, then reload the source and format two of its lines.
-- Run by nvim_client_test.sh with QUORLIN, SOURCE, WHOLE and RANGE set.
local function fail(message)
  io.stderr:write(message .. '\n')
  vim.cmd('cquit 1')
end
local function read(name)
  local f = assert(io.open(name, 'rb'))
  local text = f:read('*a')
  f:close()
  return vim.split(text:gsub('\n$', ''), '\n', { plain = true })
end
local function buffer_is(want, what)
  local got = vim.api.nvim_buf_get_lines(0, 0, -1, false)
  if not vim.deep_equal(got, want) then
    fail(what .. ': the buffer is\n' .. table.concat(got, '\n') .. '\nbut should be\n' .. table.concat(want, '\n'))
  end
end

local ok, err = pcall(function()
  local id = vim.lsp.start_client({ name = 'quorlin', cmd = { os.getenv('QUORLIN'), '--lsp' }, root_dir = vim.fn.getcwd() })
  if not id then fail('the server did not start') end
  vim.lsp.buf_attach_client(0, id)
  local client = vim.lsp.get_client_by_id(id)
  if not vim.wait(5000, function() return client.server_capabilities ~= nil and client.initialized end, 20) then
    fail('the server did not answer initialize')
  end
  local caps = client.server_capabilities
  if not caps.documentFormattingProvider or not caps.documentRangeFormattingProvider then
    fail('formatting is not offered: ' .. vim.inspect(caps))
  end

  -- The cursor on a line that formatting leaves alone stays on it.
  local source = read(os.getenv('SOURCE'))
  local kept = 0
  for i, line in ipairs(source) do
    if line == '  Y := 2;' then kept = i end
  end
  vim.api.nvim_win_set_cursor(0, { kept, 4 })
  vim.lsp.buf.formatting_sync(nil, 5000)
  buffer_is(read(os.getenv('WHOLE')), 'formatting')
  local row = vim.api.nvim_win_get_cursor(0)[1]
  if vim.api.nvim_buf_get_lines(0, row - 1, row, false)[1] ~= '  Y := 2;' then
    fail('the cursor left its line: it is on line ' .. row)
  end

  -- Back to the source (sent as changes), then its lines 3 and 4.
  vim.api.nvim_buf_set_lines(0, 0, -1, false, source)
  local before = vim.api.nvim_buf_get_changedtick(0)
  vim.lsp.buf.range_formatting({}, { 3, 0 }, { 4, 0 })
  if not vim.wait(5000, function() return vim.api.nvim_buf_get_changedtick(0) ~= before end, 20) then
    fail('the range format changed nothing')
  end
  buffer_is(read(os.getenv('RANGE')), 'range formatting')
  vim.lsp.stop_client(id)
end)
if not ok then fail(tostring(err)) end
vim.cmd('qall!')
