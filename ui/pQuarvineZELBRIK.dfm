object placeholder: TForm
end
