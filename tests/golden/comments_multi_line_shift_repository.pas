procedure q;
begin
{ moved right:
	a tab, the spaces after it
  	
}
	{ a tab before:
		tabs cut into,
	  spaces for the new column }
  x:=1; (* two

             lines *)
end;
