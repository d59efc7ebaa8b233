" :Quorlin formats the buffer, :'<,'>Quorlin the statements of the lines
" selected, through quorlin -i- -o- --lines; the cursor keeps its place
" (--cursor). A source that cannot be formatted leaves the buffer as it is
" and shows the reason.
function! s:QuorlinFormat(first, last) abort
  let l:offset = line2byte(line('.')) + col('.') - 2
  let l:errors = tempname()
  let l:command = get(g:, 'quorlin_command', 'quorlin') . ' -i- -o- --lines=' . a:first . ':' . a:last
        \ . ' --cursor=' . l:offset . ' 2>' . shellescape(l:errors)
  let l:lines = systemlist(l:command, getline(1, '$'))
  let l:said = filereadable(l:errors) ? readfile(l:errors) : []
  call delete(l:errors)
  if v:shell_error
    echoerr join(l:said, ' ')
    return
  endif
  if l:lines !=# getline(1, '$')
    call setline(1, l:lines)
    silent! execute (len(l:lines) + 1) . ',$delete _'
  endif
  let l:cursor = matchstr(join(l:said), 'CURSOR=\zs\d\+')
  if l:cursor !=# ''
    execute 'goto' (l:cursor + 1)
  endif
endfunction
command! -range=% Quorlin call s:QuorlinFormat(<line1>, <line2>)
